#pragma once
// What a park shows over the skating: the arcade's countdown line, its results panel and
// advertising wrapper, the trick feedback and the combo.
namespace engine {
class Scene;
class GameObject;
class VirtualJoystick;
}  // namespace engine
class Arcade;
class Combo;
class GoalTracker;
class ParkFile;
class SkController;

// The arcade with its countdown line, the hidden results panel and the advertising wrapper.
Arcade* BuildArcadeRun(engine::Scene& scene);
// The trick line and the run's points for the skater; the results panel puts `controls` away.
void BuildTrickFeedback(engine::Scene& scene, SkController* skater, Arcade* arcade, engine::GameObject* controls);
// The combo line, the skater's grind, manual, spin or grab under way, the manual's balance bar
// and the run's combo figures (also on the results panel).
void BuildComboHud(engine::Scene& scene, Combo* combo, Arcade* arcade);
// The park's goals, gaps and letters: the tracker, its toast, gap and letters lines, and the
// letters themselves ("Letter S", ...); the first-run hints ("HintText") and the sticks' labels
// ("FrontFootLabel", "BackFootLabel", put under `controls`).
GoalTracker* BuildParkGoals(engine::Scene& scene, const ParkFile& park, SkController* skater, Combo* combo,
                            Arcade* arcade, engine::GameObject* controls, engine::VirtualJoystick* leftStick,
                            engine::VirtualJoystick* rightStick);
