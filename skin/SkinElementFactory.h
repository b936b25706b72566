// Turns description nodes into elements by their "class" property (names compared ignoring
// case). Applications derive from it to add classes; a derived factory asks this one first.
// Lists, scroll bars and drop-downs are not made here yet: their names give null, as an unknown
// class does.
#pragma once

class SkinContainer;
class SkinElement;
class SkinNode;

// The skin manager and the toolkit interface know factories by this name only.
class ElementFactory {
 public:
  virtual ~ElementFactory() = default;
};

class SkinElementFactory : public ElementFactory {
 public:
  // A container for the class node, with the container properties of the properties node.
  virtual SkinContainer* CreateContainerWithProps(SkinNode* properties, SkinNode* classNode);
  // A container when the node asks for one, else the node's class; null for a node without
  // "class" and for names without class.
  virtual SkinElement* CreateElement(SkinNode* node);
  // A container for a null node or one whose class is "skincontainer"; else null.
  virtual SkinContainer* CreateContainer(SkinNode* node);
};
