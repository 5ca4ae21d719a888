/*
 * Gives engine tests a plug-in host without devices or an editor. The device, MIDI and editor
 * calls do nothing, and the queries answer with empty lists, false or constants that the setters
 * do not change. What the engine reports is appended to public members in the order of the calls,
 * for the test to compare.
 */
#pragma once

#include "framework/system/AudioPlugin.h"
#include "framework/system/Library.h"

#include <string>
#include <vector>

namespace Plexa::Engine::Testing {

/// A plug-in host that does nothing but note the automation gestures
/// ("begin 3", "set 3 0.5", "end 3"), parameter reports and processing
/// delays it hears.
class RecordingHost final : public Vantor::System::AudioPlugin {
 public:
  Vantor::Object& GetLibrary() override { return Vantor::System::GetLibrary(); }
  // The return type is a reference, so the shared null Client takes the place of a real one.
  Client& GetClient() override { return *Vantor::Detail::NullInstance<Client>::instance; }
  void OpenEditor() override {}
  void CloseEditor() override {}
  Vantor::Array<Vantor::WString> GetMidiPorts(bool) override { return {}; }
  void EnableMidiPort(bool, unsigned int, bool) override {}
  bool MidiPortEnabled(bool, unsigned int) override { return false; }
  Vantor::Array<Vantor::WString> GetAudioDevices() override { return {}; }
  void SetAudioDevice(Vantor::WStringView) override {}
  Vantor::WString GetAudioDevice() override { return {}; }
  Vantor::Array<unsigned int> GetBufferSizes() override { return {}; }
  void SetBufferSize(unsigned int) override {}
  unsigned int GetBufferSize() override { return 128; }
  Vantor::Array<float> GetSampleRates() override { return {}; }
  void SetSampleRate(float) override {}
  float GetSampleRate() override { return 44100.0f; }
  Vantor::Array<Vantor::WString> GetAudioChannels(bool) override { return {}; }
  void EnableAudioChannel(bool, unsigned int, bool) override {}
  bool AudioChannelEnabled(bool, unsigned int) override { return false; }
  void ReportProcessingDelay(unsigned int frames) override { delays.push_back(frames); }
  void ReportParametersChanged() override { ++reports; }
  void BeginAutomation(unsigned int parameter) override { gestures.push_back("begin " + std::to_string(parameter)); }
  void Automate(unsigned int parameter, float value) override {
    // std::to_string writes a float with six decimals, so 0.5 for parameter 3 is noted as "set 3
    // 0.500000".
    gestures.push_back("set " + std::to_string(parameter) + " " + std::to_string(value));
  }
  void EndAutomation(unsigned int parameter) override { gestures.push_back("end " + std::to_string(parameter)); }

  // Nothing here clears these three; a test that looks at a later stretch must allow for earlier
  // entries.
  unsigned int reports = 0;
  std::vector<std::string> gestures;
  std::vector<unsigned int> delays;
};

}  // namespace Plexa::Engine::Testing
