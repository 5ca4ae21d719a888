#pragma once

#include <memory>
#include <string>

namespace Vantor::GLX::Testing {

/// A virtual X server of the test's own, named by DISPLAY while it lives,
/// whose resources ask for 192 dots per inch: a screen of density 2. Made
/// before the platform library, whose first look at the screens then sees
/// that density.
class DenseDisplay {
 public:
  DenseDisplay();
  ~DenseDisplay();
  DenseDisplay(const DenseDisplay&) = delete;
  DenseDisplay& operator=(const DenseDisplay&) = delete;

  /// Empty when the server runs with those resources, else what failed.
  const std::string& GetProblem() const noexcept { return mProblem; }

 private:
  struct Server;
  std::unique_ptr<Server> mServer;
  std::string mProblem;
};

}  // namespace Vantor::GLX::Testing
