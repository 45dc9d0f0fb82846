// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace kelvane {

// A node of a catalogue tree, as the tree that holds it numbers it.
using TreeNode = int;
inline constexpr TreeNode NoNode = -1; // "none": the top level of a tree

class TreeSink;

} // namespace kelvane
