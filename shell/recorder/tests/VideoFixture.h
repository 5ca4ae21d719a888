#pragma once

#include "framework/core/Array.h"
#include "framework/gui/render/PNG.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// Reading videos back with Debian's ffprobe and ffmpeg, for the tests that
// run the real encoder.

namespace ORV::Testing {

/// The output of a command, standard error dropped.
inline std::string RunForOutput(const std::string& command) {
  std::string output;
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return output;
  char buffer[65536];
  for (size_t count; (count = fread(buffer, 1, sizeof buffer, pipe)) != 0;) output.append(buffer, count);
  pclose(pipe);
  return output;
}

/// ffprobe's "key=value" lines for the first video stream and the container.
inline std::map<std::string, std::string> ProbeVideo(const std::string& path) {
  std::map<std::string, std::string> values;
  std::istringstream lines(RunForOutput(
      "ffprobe -v error -select_streams v:0 -show_entries stream=codec_name,pix_fmt,r_frame_rate,width,height"
      " -show_entries format=duration -of default=noprint_wrappers=1 '" +
      path + "'"));
  for (std::string line; std::getline(lines, line);)
    if (const auto equals = line.find('='); equals != std::string::npos)
      values[line.substr(0, equals)] = line.substr(equals + 1);
  return values;
}

/// Every frame of the video as RGB bytes, one after the other.
inline std::vector<unsigned char> DecodeVideo(const std::string& path) {
  const std::string bytes = RunForOutput("ffmpeg -v error -i '" + path + "' -f rawvideo -pix_fmt rgb24 -");
  return {bytes.begin(), bytes.end()};
}

/// The PSNR in dB of RGB bytes b against a, 99 for equal bytes.
inline double PSNR(const unsigned char* a, const unsigned char* b, size_t count) {
  double sum = 0.0;
  for (size_t i = 0; i < count; ++i) sum += (static_cast<double>(a[i]) - b[i]) * (static_cast<double>(a[i]) - b[i]);
  if (sum == 0.0) return 99.0;
  return 10.0 * std::log10(255.0 * 255.0 * static_cast<double>(count) / sum);
}

/// The RGB bytes of a PNG file, empty when it is not one.
inline std::vector<unsigned char> ReadPNGPixels(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<unsigned char> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const auto decoded = Vantor::GLX::Detail::DecodePNG({file.data(), static_cast<unsigned int>(file.size())}, 1);
  std::vector<unsigned char> rgb;
  const Vantor::Array<unsigned char>& rgba = decoded.Get<1>();
  for (unsigned int i = 0; i + 3 < rgba.GetSize(); i += 4) rgb.insert(rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
  return rgb;
}

/// Writes an executable shell script.
inline void WriteScript(const std::string& path, const std::string& body) {
  std::ofstream(path, std::ios::trunc) << "#!/bin/sh\n" << body;
  chmod(path.c_str(), 0755);
}

}  // namespace ORV::Testing
