/*
 * Encodes a clip as a mono 16-bit PCM WAV file. EncodeWav builds the whole file in memory, header
 * first, and WriteWav puts those bytes on disk, replacing an existing file.
 */
#include "engine/audio/wav_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>

namespace eng {
namespace {

// Shifting out the low byte first gives the same file whatever the machine's byte order: 0x1234 in
// two bytes becomes 34 12.
void PutLittleEndian(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xffu));
}

}  // namespace

std::string EncodeWav(const SoundClip& clip) {
  const auto dataBytes = static_cast<std::uint32_t>(clip.Frames() * 2);
  const auto rate = static_cast<std::uint32_t>(clip.sampleRate);
  std::string out = "RIFF";
  // The 36 bytes are what follows this field before the samples: 4 for "WAVE", 24 for the format
  // chunk and 8 for the data chunk's header.
  PutLittleEndian(out, 36 + dataBytes, 4);
  out += "WAVEfmt ";
  PutLittleEndian(out, 16, 4);        // format chunk size
  PutLittleEndian(out, 1, 2);         // PCM
  PutLittleEndian(out, 1, 2);         // mono
  PutLittleEndian(out, rate, 4);      // frames per second
  PutLittleEndian(out, rate * 2, 4);  // bytes per second
  PutLittleEndian(out, 2, 2);         // bytes per frame
  PutLittleEndian(out, 16, 2);        // bits per sample
  out += "data";
  PutLittleEndian(out, dataBytes, 4);
  for (const float sample : clip.samples) {
    // Clamping first keeps the value within 16 bits; -1 becomes -32767 and 0.5 becomes 16384.
    const auto value =
        static_cast<std::int16_t>(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f));
    PutLittleEndian(out, static_cast<std::uint16_t>(value), 2);
  }
  // A silent clip keeps no samples, only its length.
  out.resize(out.size() + 2 * (clip.Frames() - clip.samples.size()), '\0');
  return out;
}

bool WriteWav(const std::filesystem::path& file, const SoundClip& clip, std::string& error) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  const std::string bytes = EncodeWav(clip);
  if (out) out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    error = "cannot write " + file.string();
    return false;
  }
  return true;
}

}  // namespace eng
