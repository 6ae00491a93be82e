// Reads arbitrary text as a UDMF text map three ways: whole, with its plain blocks taken
// from bit masks; whole, token by token only; and in small pieces, as a lump is streamed.
// All three must give the same facts.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "wad/slots/level_facts.h"

namespace {

using cairnmill::LevelFormat;
using cairnmill::slots::FactsLump;
using cairnmill::slots::LevelFacts;
using cairnmill::slots::LevelFactsReader;
using cairnmill::slots::TextReading;

// The piece size comes from the text's length, so that every input is read the same way
// each time and the sizes still vary from input to input.
LevelFacts ReadInPieces(std::string_view text) {
  const size_t piece = 1 + text.size() % 97;
  LevelFactsReader reader(LevelFormat::kUdmf);
  for (size_t at = 0; at < text.size(); at += piece)
    reader.Read(FactsLump::kTextmap, text.substr(at, std::min(piece, text.size() - at)));
  reader.End(FactsLump::kTextmap);
  return reader.Take();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using cairnmill::slots::ReadUdmfFacts;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const LevelFacts quick = ReadUdmfFacts(text);
  if (quick != ReadUdmfFacts(text, TextReading::kTokenByToken)) __builtin_trap();
  if (quick != ReadInPieces(text)) __builtin_trap();
  return 0;
}
