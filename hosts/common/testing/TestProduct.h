#pragma once

// The product hooks of the plug-in tests (AudioPlugin::OnConfigure and
// OnCreate): the test instrument, by default without inputs and with one
// stereo output. What the tests change applies to the instances made after.

namespace Vantor::Testing {

class TestProduct {
 public:
  /// The channel counts OnCreate reports from now on.
  static void SetLayout(unsigned int inputs, unsigned int outputs) noexcept;
  /// Back to no inputs and two outputs, creations succeeding.
  static void Reset() noexcept;
  /// While set, OnCreate fails by throwing, as a product that cannot start.
  static void SetFailing(bool failing) noexcept;
  /// OnConfigure calls so far in the process.
  static unsigned int GetConfigureCount() noexcept;
};

}  // namespace Vantor::Testing
