#pragma once
#include <memory>

#include "engine/Component.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/Mesh.h"

namespace engine {

class MeshRenderer : public Component {
 public:
  MeshRenderer(MeshPtr mesh = nullptr, MaterialPtr material = nullptr)
      : mesh(std::move(mesh)), material(std::move(material)) {}
  MeshPtr mesh;
  MaterialPtr material;
  bool castShadows = true;
  // Set for objects that never move (park geometry): the renderer merges them with others of
  // the same material into one draw. Moving one still shows, but costs a rebuild of its batch.
  bool isStatic = false;
  std::unique_ptr<Component> Clone() const override { return std::make_unique<MeshRenderer>(*this); }
  void OnAttach() override;
  void OnDetach() override;
};

}  // namespace engine
