#include "hosts/vst/tests/VstHostFixture.h"

namespace Vantor::System::Common::Testing {
namespace {

TEST(VstInstance, AnInstrumentWithAnEditorFillsTheEffectRecord) {
  VstHost host;
  AEffect* effect = host.Open();
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->magic, 0x56737450);
  EXPECT_EQ(effect->flags, 0x131);
  EXPECT_EQ(effect->numPrograms, 0);
  EXPECT_EQ(effect->numParams, static_cast<std::int32_t>(TestInstrument::kParameterCount));
  EXPECT_EQ(effect->numInputs, 0);
  EXPECT_EQ(effect->numOutputs, 2);
  EXPECT_EQ(effect->uniqueID, 0x4B665473);
  EXPECT_EQ(effect->version, 1);
  EXPECT_EQ(effect->initialDelay, 0);
  EXPECT_EQ(effect->ioRatio, 1.0f);
  EXPECT_EQ(effect->process, nullptr);
  EXPECT_EQ(effect->processDoubleReplacing, nullptr);
  EXPECT_NE(effect->processReplacing, nullptr);
  EXPECT_EQ(effect->resvd1, 0);
  // The opcode takes the address of a pointer and the plug-in fills it in, so a null left here
  // means that no rectangle was given.
  ERect* rect = nullptr;
  EXPECT_EQ(host.Dispatch(effEditGetRect, 0, 0, &rect), 1);
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->right - rect->left, 256);
  EXPECT_EQ(rect->bottom - rect->top, 256);
  EXPECT_EQ(host.GetInstrument().GetOutputs(), 2u) << "the client learns its channels";
  EXPECT_EQ(&host.GetInstance().GetLibrary(), &System::GetLibrary());
  EXPECT_EQ(host.GetInstance().GetPlatform(), 0u);
}

TEST(VstInstance, FlagsSayEditorAndSynthAsTheConfigurationDoes) {
  struct Case {
    bool editor;
    bool instrument;
    std::int32_t flags;
  };
  // A base of 0x30 is in all four cases; the editor adds 0x1 and the instrument 0x100, so both
  // together give 0x30 + 0x1 + 0x100 = 0x131.
  for (const Case& test :
       {Case{true, true, 0x131}, Case{false, true, 0x130}, Case{true, false, 0x31}, Case{false, false, 0x30}}) {
    AudioPlugin::Configuration configuration;
    configuration.hasEditor = test.editor;
    configuration.isInstrument = test.instrument;
    EXPECT_EQ(VstInstance::GetFlags(configuration), test.flags) << test.editor << test.instrument;
  }
}

TEST(VstInstance, AHostAnsweringVersionZeroGetsNoInstanceAndNoClient) {
  VstHost host;
  host.version = 0;
  const unsigned int made = TestInstrument::GetMadeCount();
  EXPECT_EQ(host.Open(), nullptr);
  EXPECT_EQ(TestInstrument::GetMadeCount(), made);
  EXPECT_EQ(host.callCount, 1u) << "only the version was asked";
}

TEST(VstInstance, TheHostsNameIsAskedOnceForTheProcess) {
  VstHost first;
  ASSERT_NE(first.Open(), nullptr);
  EXPECT_FALSE(Linux::VstPlugin::GetHostName().Empty());
  EXPECT_STREQ(kPluginHost, Linux::VstPlugin::GetHostName().GetData()) << "published for the analytics";
  VstHost second;
  ASSERT_NE(second.Open(), nullptr);
  // Only the second host's calls are checked, because an earlier test may already have set the
  // name and then the first host is not asked either.
  EXPECT_EQ(second.CountCalls(kHostGetVendorString), 0u);
  EXPECT_EQ(second.CountCalls(kHostGetProductString), 0u);
}

TEST(VstInstance, TheHostsNameIsVendorBlankProductCutTo130Characters) {
  char name[Linux::VstPlugin::kHostNameLength + 1];
  EXPECT_EQ(Linux::VstPlugin::JoinHostName(CStringView("Vendor"), CStringView("Host"), name), 11u);
  EXPECT_STREQ(name, "Vendor Host");
  const std::string vendor(100, 'v');
  const std::string product(64, 'p');
  // The cut falls in the product: 100 characters of vendor, 1 blank and 29 of the product make
  // 130. The returned length leaves out the terminator, for which the buffer has one more place.
  EXPECT_EQ(Linux::VstPlugin::JoinHostName(CStringView(vendor.c_str()), CStringView(product.c_str()), name), 130u);
  EXPECT_EQ(std::string(name), vendor + " " + product.substr(0, 29));
}

TEST(VstInstance, SampleRateAndBlockSizeAreTheHostsLastOnes) {
  VstHost host;
  ASSERT_NE(host.Open(), nullptr);
  VstInstance& instance = host.GetInstance();
  EXPECT_EQ(instance.GetSampleRate(), 1.0f) << "before the host sets one";
  EXPECT_EQ(instance.GetBufferSize(), 0u);
  // The rate travels in the float argument and the block size in the integer value.
  host.Dispatch(effSetSampleRate, 0, 0, nullptr, 48000);
  host.Dispatch(effSetBlockSize, 0, 256);
  EXPECT_EQ(instance.GetSampleRate(), 48000.0f);
  EXPECT_EQ(instance.GetBufferSize(), 256u);
  EXPECT_EQ(host.GetInstrument().GetSampleRate(), 48000.0f);
  EXPECT_EQ(host.GetInstrument().GetBufferSize(), 256u);
  EXPECT_EQ(instance.GetAudioChannels(false).GetSize(), 0u);
  ASSERT_EQ(instance.GetAudioChannels(true).GetSize(), 2u);
  // No block has been processed yet, so the two output channels are counted but hold no samples.
  EXPECT_TRUE(instance.GetAudioChannels(true)[1].Empty());
}

TEST(VstInstance, AProcessingDelayGoesIntoTheRecordAndTellsTheHost) {
  VstHost host;
  ASSERT_NE(host.Open(), nullptr);
  host.GetInstance().ReportProcessingDelay(128);
  EXPECT_EQ(host.effect->initialDelay, 128);
  EXPECT_EQ(host.CountCalls(kHostIOChanged), 1u);
}

TEST(VstInstance, ClosingEndsTheClient) {
  const unsigned int live = TestInstrument::GetLiveCount();
  {
    // The inner scope destroys the host before the last count, and that destruction is what has to
    // close the instance.
    VstHost host;
    ASSERT_NE(host.Open(), nullptr);
    EXPECT_EQ(TestInstrument::GetLiveCount(), live + 1);
  }
  EXPECT_EQ(TestInstrument::GetLiveCount(), live);
}

}  // namespace
}  // namespace Vantor::System::Common::Testing
