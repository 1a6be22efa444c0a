#include "engine/ads/LocalAdService.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"

namespace engine {

namespace {

// Far above every widget a scene builds, so the ad covers the game and its panels.
constexpr int kOverlayOrder = 100000;

// The order counts up from kOverlayOrder, so the backdrop at 100000 lies under the skip button at
// 100003.
template <class W>
W* AddOverlayWidget(Scene& scene, const char* name, GameObject* parent, Anchor anchor, Vec2 offset, Vec2 size,
                    int order) {
  W* w = scene.CreateObject(name, parent)->AddComponent<W>();
  w->anchor = anchor;
  w->offset = offset;
  w->size = size;
  w->order = kOverlayOrder + order;
  return w;
}

}  // namespace

// Matches the whole text, case included; on false, mode keeps its earlier value.
bool LocalAdService::ParseMode(const std::string& text, Mode& mode) {
  const std::pair<const char*, Mode> names[] = {{"ready", Mode::Ready},
                                                {"never", Mode::Never},
                                                {"skip", Mode::Skip},
                                                {"fail", Mode::Fail}};
  for (const auto& [name, m] : names)
    if (text == name) {
      mode = m;
      return true;
    }
  return false;
}

void LocalAdService::Initialize(const std::string& gameId, bool testMode) {
  gameId_ = gameId;
  initialized_ = true;
}

bool LocalAdService::IsReady() const { return initialized_ && mode_ != Mode::Never && state_ == State::Idle; }

void LocalAdService::Show(const std::string& placement) {
  if (!IsReady()) {
    // Queued rather than called, so the caller of Show is never re-entered; the error arrives with
    // a later Deliver.
    queue_.push_back({Callback::Kind::Error, "Ads: placement " + placement + " is not ready"});
    return;
  }
  placement_ = placement;
  state_ = State::Requested;  // the overlay opens in the frame loop, not inside the caller
}

void LocalAdService::AddListener(AdsListener* listener, const Lifetime& owner) {
  // Keeps a plain pointer beside a weak link to the owner, which Deliver checks before using the
  // pointer. A listener added twice is called twice.
  if (listener) listeners_.push_back({listener, owner.Watch()});
}

void LocalAdService::RemoveListener(AdsListener* listener) {
  std::erase_if(listeners_, [listener](const Listener& l) { return l.listener == listener; });
}

void LocalAdService::Skip() {
  // Only leaves a mark for Update, so the overlay is not destroyed from within its own button's
  // click.
  if (state_ == State::Showing) skipPressed_ = true;
}

void LocalAdService::Update(Engine& engine) {
  // A request falls through into the Showing branch in the same call. In Fail mode one Update
  // therefore delivers Start, Error, Finish and Ready, in that order.
  if (state_ == State::Requested) Begin(engine);
  if (state_ == State::Showing) {
    if (mode_ == Mode::Fail) {
      queue_.push_back({Callback::Kind::Error, "Ads: placement " + placement_ + " failed to play"});
      End(engine, ShowResult::Failed);
    } else if (mode_ == Mode::Skip || skipPressed_) {
      End(engine, ShowResult::Skipped);
    } else if (!overlay_) {
      // The scene that showed the ad has ended under it.
      End(engine, ShowResult::Failed);
    } else {
      // Uses unscaled time because the hold has stopped the game clock.
      secondsLeft_ -= engine.time().unscaledDeltaTime;
      if (secondsLeft_ <= 0)
        End(engine, ShowResult::Finished);
      else
        ShowCountdown();
    }
  }
  Deliver();
}

void LocalAdService::Begin(Engine& engine) {
  state_ = State::Showing;
  skipPressed_ = false;
  secondsLeft_ = adLength;
  // A hold rather than a time scale of its own: the pause overlay may change the scale while
  // the ad plays, and the game must come back at the pace it set then.
  ++engine.time().holds;
  if (Scene* scene = engine.activeScene()) OpenOverlay(*scene);
  queue_.push_back({Callback::Kind::Start, placement_});
  if (debugMode_) Log::Info("Ads: showing " + placement_ + " for game " + gameId_);
}

void LocalAdService::End(Engine& engine, ShowResult result) {
  // Idle is set before the Ready callback goes out, so a listener can call Show again from inside
  // it.
  state_ = State::Idle;
  if (engine.time().holds > 0) --engine.time().holds;
  // The Ref reads null if the scene took the overlay with it, and then nothing is left to destroy.
  if (GameObject* o = overlay_.Get()) o->scene().Destroy(o);
  overlay_ = nullptr;
  countdown_ = nullptr;
  queue_.push_back({Callback::Kind::Finish, placement_, result});
  if (debugMode_) Log::Info("Ads: " + placement_ + " ended, result " + std::to_string(int(result)));
  queue_.push_back({Callback::Kind::Ready, placement_});  // the next one can be shown
}

void LocalAdService::OpenOverlay(Scene& scene) {
  GameObject* root = scene.CreateObject("AdOverlay");
  overlay_ = root;
  Image* backdrop = AddOverlayWidget<Image>(scene, "AdBackdrop", root, Anchor::Center, {0, 0}, {8000, 8000}, 0);
  backdrop->color = Color{0, 0, 0, 1};
  backdrop->blocksInput = true;
  RawImage* video = AddOverlayWidget<RawImage>(scene, "AdVideo", root, Anchor::Center, {0, 10}, {960, 540}, 1);
  // Without clips the overlay still opens and counts down, just with no video texture.
  if (!clips.empty()) {
    VideoPlayer* player = root->AddComponent<VideoPlayer>();
    // Clips take turns: with 3 clips, a nextClip_ of 4 picks index 1.
    player->clip = clips[nextClip_++ % clips.size()];
    player->loop = true;
    player->unscaledTime = true;  // the ad stops game time
    player->targetTexture = std::make_shared<Texture>(320, 180, Color::Black());
    video->texture = player->targetTexture;
  }
  countdown_ = AddOverlayWidget<Text>(scene, "AdCountdown", root, Anchor::TopLeft, {140, 30}, {240, 40}, 2);
  countdown_->align = Text::Align::Left;
  Button* skip = AddOverlayWidget<Button>(scene, "SkipAd", root, Anchor::TopRight, {-110, 35}, {180, 50}, 3);
  skip->label = "Skip ad";
  // The lambda holds this, so the service must outlive the button.
  skip->onClick.AddListener([this] { Skip(); });
  ShowCountdown();
}

void LocalAdService::ShowCountdown() {
  // Rounds up, so 4.2 seconds reads as 5 and the last fraction of a second as 1.
  if (Text* t = countdown_.Get()) t->text = "Ad ends in " + std::to_string(int(std::ceil(secondsLeft_))) + " s";
}

void LocalAdService::Deliver() {
  // A callback may show another ad or remove a listener: work on what is queued now.
  std::vector<Callback> callbacks;
  // What a callback queues lands in the emptied queue_ and goes out with the next Update.
  callbacks.swap(queue_);
  for (const Callback& c : callbacks) {
    std::erase_if(listeners_, [](const Listener& l) { return l.owner.expired(); });
    // A fresh copy for each callback lets listeners be added or removed meanwhile; one added now
    // hears the next callback in this batch.
    auto listeners = listeners_;
    for (const Listener& l : listeners) {
      // Checked again because an earlier listener in this round may have ended this one's owner.
      if (l.owner.expired()) continue;
      switch (c.kind) {
        case Callback::Kind::Ready: l.listener->OnAdsReady(c.text); break;
        case Callback::Kind::Error: l.listener->OnAdsError(c.text); break;
        case Callback::Kind::Start: l.listener->OnAdsStart(c.text); break;
        case Callback::Kind::Finish: l.listener->OnAdsFinish(c.text, c.result); break;
      }
    }
  }
}

}  // namespace engine
