#include "framework/gui/tree/tests/InputScene.h"

#include "framework/gui/tree/WindowProcessor.h"

#include <sstream>
#include <stdexcept>

namespace Vantor::GLX::Core::Testing {

namespace {

TestWindow& Shown(TreeWorld& world, const std::string& name) {
  TestWindow& window = world.MakeWindow(name);
  window.OnSetRect(System::kWindowNormal, {0, 0, 200, 100}, 1);
  return window;
}

bool StartsWith(const std::string& line, const std::string& prefix) {
  return line.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

InputScene::InputScene(TreeWorld& world) : mWorld(world), mWindow(Shown(world, "W")), mOther(Shown(world, "V")) {
  TestNode& root = world.Hold("R");
  mNodes["R"] = &root;
  mWindow.SetContent(root);
  TestNode& a = Add(world, "A", root, {0, 0, 100, 100});
  Add(world, "A1", a, {10, 10, 20, 20});
  TestNode& b = Add(world, "B", root, {100, 0, 50, 50});
  Add(world, "B1", b, {0, 0, 50, 25});
  TestNode& d = TestNode::Make("D");
  d.SetRect({150, 50, 50, 50});
  d.SetParent(root);
  mNodes["D"] = &d;
  TestNode& other = world.Hold("S");
  mNodes["S"] = &other;
  mOther.SetContent(other);
  Add(world, "C", other, {0, 0, 100, 100});
  const auto listen = [this](const std::string& what) -> SignalListener<Core::Object&>& {
    return mListeners.emplace_back(mScratch,
                                   [what](Core::Object& node) { Log().push_back(what + " " + NameOf(node)); });
  };
  desktop->ConnectOnMouseOver(listen("mouse over"));
  desktop->ConnectOnDragStart(listen("drag start"));
  desktop->ConnectOnDragEnd(listen("drag end"));
  desktop->ConnectOnDragOver(listen("drag over"));
  // Layout and the first look at the pointer are done before any case
  // starts, and W is the current window, the one the frame's mouse update
  // works on.
  Desktop::OnClock(nullptr);
  mWindow.Refresh();
  Log().clear();
}

TestNode& InputScene::Add(TreeWorld& world, const std::string& name, TestNode& parent, const Rect& rect) {
  TestNode& node = world.Hold(name);
  node.SetRect(rect);
  node.SetParent(parent);
  mNodes[name] = &node;
  return node;
}

TestNode& InputScene::AddProbe() {
  TestNode& probe = Add(mWorld, "probe", Node("R"), {0, 0, 200, 100});
  probe.answer = kReturnTransparent;
  return probe;
}

void InputScene::Play(const std::vector<std::string>& steps) {
  for (const std::string& step : steps) Play(step);
}

void InputScene::Play(const std::string& step) {
  std::istringstream in(step);
  std::string verb;
  in >> verb;
  Core::Window* window = &mWindow;
  if (verb == "V:") {
    window = &mOther;
    in >> verb;
  }
  const auto handled = [](bool taken) { Log().push_back(taken ? "handled 1" : "handled 0"); };
  const auto number = [&in] {
    int value = 0;
    in >> value;
    return value;
  };
  const auto node = [&]() -> TestNode& {
    std::string name;
    in >> name;
    return Node(name);
  };
  if (verb == "move") {
    const int x = number();
    window->OnMouseMove(x, number());
  } else if (verb == "down" || verb == "down-secondary" || verb == "down-repeated") {
    window->OnMouseDown(verb == "down-secondary", verb == "down-repeated");
  } else if (verb == "up") {
    window->OnMouseUp(false);
  } else if (verb == "wheel") {
    window->OnMouseWheel({0, 1});
  } else if (verb == "enter") {
    window->OnMouseEnter();
  } else if (verb == "leave") {
    window->OnMouseLeave();
  } else if (verb == "key" || verb == "repeat") {
    handled(window->OnKeyPress(static_cast<System::KeyCode>(number()), verb == "repeat"));
  } else if (verb == "key-up") {
    window->OnKeyRelease(static_cast<System::KeyCode>(number()));
  } else if (verb == "char") {
    handled(window->OnCharacter(static_cast<wchar_t>(number())));
  } else if (verb == "lose-focus") {
    window->OnLoseFocus();
  } else if (verb == "drop-files") {
    const ObjectOf<Array<WString>> files(Array<WString>{WString(L"/a"), WString(L"/b")});
    window->OnDrop(files);
  } else if (verb == "drop-text") {
    const ObjectOf<CString> text(CString("hello"));
    window->OnDrop(text);
  } else if (verb == "drag-files") {
    window->DragFiles(Array<WString>{WString(L"/x")});
  } else if (verb == "frame") {
    Desktop::OnClock(nullptr);
  } else if (verb == "refresh") {
    window->Refresh();
  } else if (verb == "focus") {
    node().Focus();
  } else if (verb == "cursor") {
    TestNode& target = node();
    target.SetMouseCursor(static_cast<System::MouseCursor>(number()));
  } else if (verb == "place") {
    TestNode& target = node();
    const int x = number();
    target.SetPosition({static_cast<float>(x), static_cast<float>(number())});
  } else if (verb == "detach") {
    node().Detach();
  } else if (verb == "drop-drag") {
    node().DropDrag();
  } else if (verb == "cancel-drag") {
    node().CancelDrag();
  } else {
    throw std::invalid_argument("no such step: " + step);
  }
}

std::vector<std::string> InputScene::Events() {
  std::vector<std::string> events;
  for (const std::string& line : Log())
    if (!StartsWith(line, "renderer ") && !StartsWith(line, "canvas ") && line != "W refresh" && line != "V refresh")
      events.push_back(line);
  return events;
}

}  // namespace Vantor::GLX::Core::Testing
