// The description of a whole form: its own properties (a SkinNode), its element nodes in file
// order (owned) and the root element built from it while the form is built.
#pragma once

#include <memory>
#include <vector>

#include "skin/SkinNode.h"

class SkinElement;

class SkinFormNode : public SkinNode {
 public:
  using SkinNode::SkinNode;

  bool IsFormNode() const override { return true; }

  // Takes the node.
  SkinNode* AddElementNode(SkinNode* node) { return elements_.emplace_back(node).get(); }
  const std::vector<std::unique_ptr<SkinNode>>& GetElementNodes() const { return elements_; }

  SkinElement* GetBuiltRoot() const { return builtRoot_; }
  void SetBuiltRoot(SkinElement* root) { builtRoot_ = root; }
  // Set while the form's elements are being made, so that a form that refers to itself is refused.
  bool IsBuilding() const { return building_; }
  void SetBuilding(bool building) { building_ = building; }

 private:
  std::vector<std::unique_ptr<SkinNode>> elements_;
  SkinElement* builtRoot_ = nullptr;
  bool building_ = false;
};
