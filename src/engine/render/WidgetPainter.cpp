#include "engine/render/WidgetPainter.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cmath>

#include "engine/Scene.h"
#include "engine/render/SceneRenderer.h"
#include "engine/ui/WidgetLayout.h"
#include "engine/ui/Widget.h"

namespace engine {

namespace {

constexpr float kFontSize = 22;  // reference pixels for widgets without their own size

ImU32 ToImColor(const Color& c, float alphaScale = 1) {
  return ImGui::ColorConvertFloat4ToU32({c.r, c.g, c.b, c.a * alphaScale});
}

ImVec2 Im(Vec2 v) { return {v.x, v.y}; }

ImTextureID TextureId(unsigned handle) { return reinterpret_cast<ImTextureID>(static_cast<intptr_t>(handle)); }

// Each line placed by the alignment, the block centred vertically in the rectangle.
void DrawText(ImDrawList* list, ImFont* font, float size, Vec2 min, Vec2 extent, const std::string& text,
              Text::Align align, ImU32 color) {
  if (text.empty()) return;
  int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  float lineHeight = size;
  float y = min.y + (extent.y - lines * lineHeight) * 0.5f;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const char* b = text.data() + start;
    const char* e = text.data() + end;
    float width = font->CalcTextSizeA(size, FLT_MAX, 0, b, e).x;
    float x = align == Text::Align::Left    ? min.x
              : align == Text::Align::Right ? min.x + extent.x - width
                                            : min.x + (extent.x - width) * 0.5f;
    list->AddText(font, size, {x, y}, color, b, e);
    y += lineHeight;
    start = end + 1;
  }
}

// The on-screen controls' dark parts, under and around their white ones.
constexpr ImU32 kControlShade = IM_COL32(16, 20, 28, 80), kControlRim = IM_COL32(10, 12, 18, 150);

// A stick's circle and knob (value in -1..1, y up), white on a dark rim for any ground.
void PaintStick(ImDrawList* list, Vec2 centre, float radius, Vec2 value, bool held, float scale) {
  list->AddCircleFilled(Im(centre), radius, held ? IM_COL32(255, 255, 255, 60) : kControlShade, 48);
  list->AddCircle(Im(centre), radius, kControlRim, 48, 5.0f * scale);
  list->AddCircle(Im(centre), radius, IM_COL32(255, 255, 255, 170), 48, 2.0f * scale);
  Vec2 knob{centre.x + value.x * radius, centre.y - value.y * radius};
  list->AddCircleFilled(Im(knob), radius * 0.38f + 2.5f * scale, kControlRim, 32);
  list->AddCircleFilled(Im(knob), radius * 0.38f, IM_COL32(255, 255, 255, held ? 200 : 150), 32);
}

// Frame padding that makes ImGui's framed widgets as tall as the widget's rectangle.
void PushFrameHeight(float height, float fontSize) {
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding,
                      {std::max(4.0f, fontSize * 0.4f), std::max(0.0f, (height - fontSize) * 0.5f)});
}

}  // namespace

void WidgetPainter::Paint(Scene& scene, Vec2 screen) {
  WidgetLayout::DrawOrder(scene, widgets_);
  // Where no on-screen stick shows (the menu, a level's results), arrow keys or the pad's
  // d-pad move between the widgets and Enter, Space or the pad's A press them. While the sticks
  // (or the replay editor's camera stick and drag field) show, those keys and buttons skate or
  // fly the camera and must not press a widget as well.
  // Widgets under the topmost input-blocking backdrop are drawn but cannot be pressed.
  size_t firstPressable = 0;
  for (size_t i = 0; i < widgets_.size(); ++i)
    if (widgets_[i]->BlocksWidgetsUnder() && widgets_[i]->visible()) firstPressable = i;
  const bool navigable = std::none_of(widgets_.begin() + firstPressable, widgets_.end(), [](Widget* w) {
    return w->IsAlive() && w->visible() && w->SteersWithNavigationKeys();
  });
  ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoMove |
                           ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                           ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoScrollWithMouse;
  if (!navigable)
    flags |= ImGuiWindowFlags_NoNav;
  else if (!ImGui::IsWindowFocused(ImGuiFocusedFlags_AnyWindow))
    ImGui::SetNextWindowFocus();
  ImGui::SetNextWindowPos({0, 0});
  ImGui::SetNextWindowSize(Im(screen));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
  ImGui::Begin("##widgets", nullptr, flags);
  ImGui::PopStyleVar();
  for (size_t i = 0; i < widgets_.size(); ++i) {
    Widget* w = widgets_[i];
    // A handler run by an earlier widget may have destroyed this one.
    if (!w->IsAlive() || !w->visible() || (filmOnly && !w->inFilm)) continue;
    ImGui::PushID(w);
    const bool blocked = i < firstPressable;
    if (blocked) ImGui::BeginDisabled();
    PaintWidget(*w, screen);
    if (blocked) ImGui::EndDisabled();
    ImGui::PopID();
  }
  ImGui::SetWindowFontScale(1);
  ImGui::End();
  // Forget fields that are gone.
  for (auto it = editing_.begin(); it != editing_.end();) {
    bool present = std::find(widgets_.begin(), widgets_.end(), static_cast<const Widget*>(it->first)) != widgets_.end();
    it = present ? std::next(it) : editing_.erase(it);
  }
}

void WidgetPainter::PaintWidget(Widget& w, Vec2 screen) {
  scale_ = w.ScreenScale(screen);
  rect_ = WidgetLayout::RectOf(w, screen);
  list_ = ImGui::GetWindowDrawList();
  fontSize_ = kFontSize * scale_;
  ImGui::SetWindowFontScale(fontSize_ / baseFontSize_);
  w.PaintOn(*this);
}

void WidgetPainter::Paint(Text& t) {
  DrawText(list_, font_, t.fontSize * scale_, rect_.min, rect_.size(), t.text, t.align, ToImColor(t.color));
}

void WidgetPainter::Paint(Image& img) {
  const Vec2 min = rect_.min, size = rect_.size();
  float fill = std::clamp(img.fillAmount, 0.0f, 1.0f);
  if (fill <= 0) return;
  Vec2 max{min.x + size.x * fill, min.y + size.y};
  if (img.texture)
    list_->AddImage(TextureId(renderer_.TextureHandle(img.texture)), Im(min), Im(max), {0, 1}, {fill, 0},
                    ToImColor(img.color));
  else
    list_->AddRectFilled(Im(min), Im(max), ToImColor(img.color));
}

void WidgetPainter::Paint(RawImage& raw) {
  if (raw.texture)
    list_->AddImage(TextureId(renderer_.TextureHandle(raw.texture)), Im(rect_.min), Im(rect_.max), {0, 1}, {1, 0},
                    ToImColor(raw.color));
  else
    list_->AddRectFilled(Im(rect_.min), Im(rect_.max), ToImColor(raw.color));
}

void WidgetPainter::Paint(Button& b) {
  ImGui::SetCursorScreenPos(Im(rect_.min));
  ImGui::BeginDisabled(!b.interactable);
  if (ImGui::Button(b.label.empty() ? "##button" : b.label.c_str(), Im(rect_.size()))) b.Click();
  ImGui::EndDisabled();
}

void WidgetPainter::Paint(Slider& s) {
  const Vec2 size = rect_.size();
  ImGui::SetCursorScreenPos(Im(rect_.min));
  ImGui::SetNextItemWidth(size.x);
  PushFrameHeight(size.y, fontSize_);
  // The handle's width the slider reports, so widgets placed on its values sit under it.
  ImGui::PushStyleVar(ImGuiStyleVar_GrabMinSize, Slider::kHandleMinWidth * scale_);
  float lo = std::min(s.minValue(), s.maxValue()), hi = std::max(s.minValue(), s.maxValue());
  if (!s.interactable) {
    // A read-only slider is a bar (level progress): filled to its value, no handle, no text.
    ImGui::ProgressBar(s.normalizedValue(), Im(size), "");
  } else if (s.wholeNumbers) {
    int v = static_cast<int>(std::lround(s.value()));
    if (ImGui::SliderInt("##slider", &v, static_cast<int>(std::lround(lo)), static_cast<int>(std::lround(hi))))
      s.SetValueByPlayer(static_cast<float>(v));
  } else {
    float v = s.value();
    if (ImGui::SliderFloat("##slider", &v, lo, hi, "%.2f")) s.SetValueByPlayer(v);
  }
  ImGui::PopStyleVar(2);
}

void WidgetPainter::Paint(Toggle& tg) {
  ImGui::SetCursorScreenPos(Im(rect_.min));
  PushFrameHeight(rect_.size().y, fontSize_);
  bool on = tg.isOn();
  if (ImGui::Checkbox(tg.label.empty() ? "##toggle" : tg.label.c_str(), &on)) tg.SetIsOnByPlayer(on);
  ImGui::PopStyleVar();
}

void WidgetPainter::Paint(Dropdown& d) {
  ImGui::SetCursorScreenPos(Im(rect_.min));
  ImGui::SetNextItemWidth(rect_.size().x);
  PushFrameHeight(rect_.size().y, fontSize_);
  std::string current = d.OptionText(d.value());
  if (ImGui::BeginCombo("##dropdown", current.c_str())) {
    for (int i = 0; i < static_cast<int>(d.options().size()); ++i) {
      ImGui::PushID(i);
      if (ImGui::Selectable(d.options()[i].c_str(), i == d.value())) d.SetValueByPlayer(i);
      ImGui::PopID();
    }
    ImGui::EndCombo();
  }
  ImGui::PopStyleVar();
}

void WidgetPainter::Paint(VirtualJoystick& j) {
  float radius = 0.5f * std::min(rect_.size().x, rect_.size().y);
  PaintStick(list_, rect_.centre(), radius, {j.raw.x, j.raw.y}, j.activeFinger >= 0, scale_);
}

void WidgetPainter::Paint(OnScreenStick& st) {
  float radius = 0.5f * std::min(rect_.size().x, rect_.size().y);
  PaintStick(list_, rect_.centre(), radius, st.value, st.activeFinger >= 0, scale_);
}

void WidgetPainter::Paint(HoldButton& hb) {
  const Vec2 min = rect_.min, max = rect_.max, size = rect_.size();
  float rounding = 0.25f * std::min(size.x, size.y);
  // A dark fill and a dark rim around the white one keep the control plain on a pale
  // ground (concrete, sky) as well as on a dark one.
  list_->AddRectFilled(Im(min), Im(max), hb.pressed ? IM_COL32(255, 255, 255, 120) : kControlShade, rounding);
  list_->AddRect(Im(min), Im(max), kControlRim, rounding, 0, 5.0f * scale_);
  list_->AddRect(Im(min), Im(max), IM_COL32(255, 255, 255, 200), rounding, 0, 2.0f * scale_);
  const Vec2 shadow{1.5f * scale_, 1.5f * scale_};
  DrawText(list_, font_, fontSize_, min + shadow, size, hb.label, Text::Align::Center, kControlRim);
  DrawText(list_, font_, fontSize_, min, size, hb.label, Text::Align::Center, IM_COL32(255, 255, 255, 235));
}

void WidgetPainter::Paint(InputOverlay& overlay) {
  // Two stick diagrams side by side over the upper part, the buttons in a row below them.
  const Vec2 min = rect_.min, size = rect_.size();
  const float scale = scale_;
  ImDrawList* list = list_;
  const float buttonsHeight = std::min(size.y * 0.3f, 34 * scale);
  const float radius = 0.5f * std::min(size.x * 0.5f, size.y - buttonsHeight) - 6 * scale;
  if (radius <= 0) return;
  const InputOverlay::Stick* sticks[2] = {&overlay.left, &overlay.right};
  for (int i = 0; i < 2; ++i) {
    Vec2 c{min.x + size.x * (0.25f + 0.5f * float(i)), min.y + (size.y - buttonsHeight) * 0.5f};
    auto at = [&](Vec2 v) { return ImVec2(c.x + v.x * radius, c.y - v.y * radius); };
    list->AddCircleFilled(Im(c), radius, IM_COL32(0, 0, 0, 110), 40);
    list->AddCircle(Im(c), radius, IM_COL32(255, 255, 255, 170), 40, 2.0f * scale);
    list->AddLine({c.x - radius, c.y}, {c.x + radius, c.y}, IM_COL32(255, 255, 255, 50), scale);
    list->AddLine({c.x, c.y - radius}, {c.x, c.y + radius}, IM_COL32(255, 255, 255, 50), scale);
    const std::vector<Vec2>& trail = sticks[i]->trail;
    // The trail fades in from its oldest reading and ends at the current dot.
    for (size_t k = 0; k < trail.size(); ++k) {
      Vec2 to = k + 1 < trail.size() ? trail[k + 1] : sticks[i]->value;
      int alpha = 40 + int(180.0f * float(k + 1) / float(trail.size()));
      list->AddLine(at(trail[k]), at(to), IM_COL32(255, 200, 60, alpha), 3.0f * scale);
    }
    list->AddCircleFilled(at(sticks[i]->value), radius * 0.16f, IM_COL32(255, 210, 70, 255), 24);
  }
  const size_t n = overlay.buttons.size();
  if (n == 0) return;
  const float gap = 6 * scale;
  const float width = (size.x - gap * float(n - 1)) / float(n);
  for (size_t i = 0; i < n; ++i) {
    const InputOverlay::ButtonState& b = overlay.buttons[i];
    Vec2 bmin{min.x + float(i) * (width + gap), min.y + size.y - buttonsHeight};
    Vec2 bmax{bmin.x + width, min.y + size.y};
    list->AddRectFilled(Im(bmin), Im(bmax), b.held ? IM_COL32(255, 200, 60, 230) : IM_COL32(0, 0, 0, 110), 6 * scale);
    list->AddRect(Im(bmin), Im(bmax), IM_COL32(255, 255, 255, 150), 6 * scale, 0, 1.5f * scale);
    DrawText(list, font_, 18 * scale, bmin, {width, buttonsHeight}, b.label, Text::Align::Center,
             b.held ? IM_COL32(20, 20, 20, 255) : IM_COL32(255, 255, 255, 220));
  }
}

void WidgetPainter::Paint(InputField& field) {
  const Vec2 min = rect_.min, size = rect_.size();
  const float scale = scale_;
  auto [it, added] = editing_.try_emplace(&field, field.text());
  std::string& text = it->second;
  ImGui::SetCursorScreenPos(Im(min));
  ImGui::SetNextItemWidth(size.x);
  PushFrameHeight(size.y, kFontSize * scale);
  if (ImGui::InputTextWithHint("##input", field.placeholder.c_str(), &text)) {
    if (field.characterLimit > 0 && static_cast<int>(text.size()) > field.characterLimit)
      text.resize(field.characterLimit);
    field.SetText(text);
  }
  bool editing = ImGui::IsItemActive();
  // Enter or leaving the field ends the edit; Enter also confirms what was typed.
  if (ImGui::IsItemDeactivated()) {
    const bool enter = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
                       ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false);
    if (enter)
      field.ConfirmText(text);
    else
      field.SubmitText(text);
  }
  if (!editing) text = field.text();  // code may set the text while nobody types
  ImGui::PopStyleVar();
}

}  // namespace engine
