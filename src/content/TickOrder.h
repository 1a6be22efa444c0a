#pragma once
// The order the game's behaviours tick in. In every stage of a frame (start, each physics step,
// the frame tick, the late tick; see Engine::RunFrame) the scene runs its behaviours by these
// numbers, lower first; behaviours with the same number run in the order the scene builders
// created them. Everything not listed here runs at kDefault.
//
// In a park (content/ParkScene.cpp) that gives, stage by stage:
//   1. kLevelSetup   the level set-up (LoadSettings) applies the park's settings;
//   2. kSkater       the skater (SkController): sticks, trick, pop, push, turn, landing;
//   3. kCombo        the combo hears the trick the skater named this frame;
//   4. kDefault, in the order the park builder and the skater builder create them:
//                    the park's rails and ledges (Spline), then the skater's grind follower
//                    (SplineFollow), board (Skateboard), feet (IKFootPlacement) and push
//                    animation, then the arcade, the replay and its puppet, the touch controls,
//                    the trick and combo lines, the pause overlay and the replay editor;
//   5. kTrucks       the front truck, then the back truck (both write the board's roll on a
//                    rail; the back truck's, written last, is the one the board keeps);
//   6. kTrickPose    the trick pose over the board's own pose;
//   7. kGoals, kFirstRunGuide  the goals count what happened this frame, the hints read them.
// The rails tick before the follower, so a grind a rail hands over is carried in the same
// frame. tests/content/ParkTickOrderTest.cpp pins this order.
namespace tick_order {

// The settings store is read, and the park's settings applied, before anything starts.
constexpr int kSettings = -1000;
constexpr int kLevelSetup = -1000;
// The skater reads the sticks, pops and names the trick before the rails, the grind follower,
// the board and the trucks see him; the combo hears that trick in the same frame.
constexpr int kSkater = -100;
constexpr int kCombo = -90;
// Rails, the grind follower, the board, the feet, the camera, the replay, the menus.
constexpr int kDefault = 0;
// The trucks follow the board once the skater, the rails and the follower have had their turn,
// and the trick pose goes over the board's own pose.
constexpr int kTrucks = 10;
constexpr int kTrickPose = 20;
// Goals count what the skater did this frame; the first-run hints read the goals' count; the
// goals page starts after the profile so that money a park owed is in the balance it shows.
constexpr int kGoals = 50;
constexpr int kFirstRunGuide = 60;
constexpr int kGoalsPage = 100;

}  // namespace tick_order
