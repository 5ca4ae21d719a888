#pragma once

#include "framework/gui/tree/tests/TreeTest.h"

#include <list>
#include <map>
#include <string>
#include <vector>

// Two windows of test nodes and a little script language that plays the
// platform's reports on them, for the tests of the input processing, the
// drag and drop and the frame.
//
//   window W, 200 x 100, root R          window V, 200 x 100, root S
//   +-----------+------+------+          +-----------+
//   | A         | B1   |      |          | C         |
//   |  +----+   +------+      |          |           |
//   |  | A1 |   | B    |      |          |           |
//   |  +----+   +------+------+          +-----------+
//   |           |      | D    |
//   +-----------+------+------+
//
//   A (0, 0, 100, 100) with A1 (10, 10, 20, 20); B (100, 0, 50, 50) with
//   B1 (0, 0, 50, 25) on its top half; D (150, 50, 50, 50), held by its
//   parent alone; C (0, 0, 100, 100). Everything else is the bare root.
//
// Steps, each a line; "V:" first plays it on window V:
//
//   move X Y | down | down-secondary | down-repeated | up | wheel | enter |
//   leave | key N | repeat N | key-up N | char N | lose-focus | drop-files |
//   drop-text | drag-files | frame | refresh | focus X | cursor X N |
//   place X x y | detach X | drop-drag X | cancel-drag X
//
// key, repeat and char write "handled 0" or "handled 1" after the call.

namespace Vantor::GLX::Core::Testing {

class InputScene {
 public:
  explicit InputScene(TreeWorld& world);

  TestNode& Node(const std::string& name) { return *mNodes.at(name); }
  /// A transparent node over the whole of W, R's newest child: every hit
  /// test of W inside it asks it once, so its hits count them.
  TestNode& AddProbe();
  TestWindow& GetWindow() { return mWindow; }
  TestWindow& GetOther() { return mOther; }

  /// Plays one step.
  void Play(const std::string& step);
  void Play(const std::vector<std::string>& steps);

  /// The log without the frame's refresh and drawing lines.
  static std::vector<std::string> Events();

 private:
  TestNode& Add(TreeWorld& world, const std::string& name, TestNode& parent, const Rect& rect);

  TreeWorld& mWorld;
  TestWindow& mWindow;
  TestWindow& mOther;
  std::map<std::string, TestNode*> mNodes;
  Signal<Core::Object&> mScratch;
  std::list<SignalListener<Core::Object&>> mListeners;
};

}  // namespace Vantor::GLX::Core::Testing
