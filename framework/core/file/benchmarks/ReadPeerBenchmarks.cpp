// Reading trees from text against libxml2 reading the same records as XML
// (xmlReadMemory and xmlFreeDoc, what xmllint --noout does). The counter
// "free_share" is the time our tree takes to free over the time it took to
// read.

#include "framework/core/Dynamic.h"
#include "framework/core/benchmarks/PeerRace.h"
#include "framework/core/file/ErrorHandler.h"
#include "framework/core/file/PropertySheetStringFormat.h"
#include "framework/core/file/XML.h"

#include <libxml/parser.h>

#include <chrono>
#include <string>

namespace Vantor::File {
namespace {

/// count style records, as a sheet and as XML holding the same values.
struct Records {
  std::string sheet = "#propertysheet\n";
  std::string xml = "<?xml version=\"1.0\"?>\n<styles>\n";
};

Records MakeRecords(std::size_t bytes) {
  Records records;
  for (int i = 0; records.sheet.size() < bytes; ++i) {
    const std::string n = std::to_string(i);
    records.sheet += "Style" + n + ": {\n\tname: \"Button " + n + "\";\n\tsize: \"" + n +
                     " 24\";\n\tcolour: 0.25;\n\tstate: { hover: light; pressed: dark; };\n};\n";
    records.xml += "<style id=\"Style" + n + "\" name=\"Button " + n + "\" size=\"" + n +
                   " 24\" colour=\"0.25\">\n\t<state hover=\"light\" pressed=\"dark\"/>\n</style>\n";
  }
  records.xml += "</styles>\n";
  return records;
}

ArrayViewOfType<const unsigned char> Bytes(const std::string& text) {
  return {reinterpret_cast<const unsigned char*>(text.data()), static_cast<unsigned int>(text.size())};
}

void ReadWithLibXml(const std::string& xml) {
  xmlDocPtr document = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "records.xml", nullptr, XML_PARSE_NONET);
  benchmark::DoNotOptimize(document);
  xmlFreeDoc(document);
}

/// Reads text with format into a fresh tree and frees it, adding the time
/// the freeing took to freeSeconds and the reading to readSeconds.
void ReadAndFree(const Format& format, const std::string& text, double& readSeconds, double& freeSeconds) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  Reference<Data::Dynamic> root(new (Vantor::Heap{})
                                    Data::Dynamic());
  benchmark::DoNotOptimize(format.OnUnpack(Bytes(text), *root, ErrorHandler()));
  const Clock::time_point read = Clock::now();
  root = nullptr;
  const Clock::time_point freed = Clock::now();
  readSeconds += std::chrono::duration<double>(read - start).count();
  freeSeconds += std::chrono::duration<double>(freed - read).count();
}

void Race(benchmark::State& state, const Format& format, bool sheet) {
  const Records records = MakeRecords(static_cast<std::size_t>(state.range(0)));
  const std::string& text = sheet ? records.sheet : records.xml;
  double readSeconds = 0;
  double freeSeconds = 0;
  Benchmarks::RaceAgainstPeer(
      state, static_cast<std::int64_t>(text.size()), [&] { ReadAndFree(format, text, readSeconds, freeSeconds); },
      [&] { ReadWithLibXml(records.xml); }, true);
  state.counters["free_share"] = readSeconds > 0 ? freeSeconds / readSeconds : 0;
}

void ReadSheetRecords(benchmark::State& state) {
  const PropertySheet::StringFormat format;
  Race(state, format, true);
}
void ReadXmlRecords(benchmark::State& state) { Race(state, kXML, false); }

BENCHMARK(ReadSheetRecords)->Arg(13700000)->UseManualTime()->MinTime(3)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadXmlRecords)->Arg(38000000)->UseManualTime()->MinTime(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Vantor::File
