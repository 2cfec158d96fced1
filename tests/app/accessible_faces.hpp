// Finding a window's controls as a screen reader does: by role and by the
// name it reads aloud.
#pragma once

#include <QAccessible>
#include <QString>

namespace journex::app::test {

inline QString Name(QAccessibleInterface* face) {
  return face->text(QAccessible::Name);
}

// The first object under `root` of `role` whose name is `name` (as a
// screen reader's search finds it), depth first in the tree's order.
inline QAccessibleInterface* FindFace(QAccessibleInterface* root, QAccessible::Role role,
                                      const QString& name) {
  if (root == nullptr)
    return nullptr;
  if (root->role() == role && Name(root) == name)
    return root;
  for (int i = 0; i < root->childCount(); ++i)
    if (QAccessibleInterface* found = FindFace(root->child(i), role, name))
      return found;
  return nullptr;
}

}  // namespace journex::app::test
