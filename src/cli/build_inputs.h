// What a build reads and writes, gathered from the command line and its slot files before
// anything is opened: each slot's file found by the naming rules, the output, and the
// files a make rule depends on. The build, the dry run and the make rule share it.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/file_naming.h"
#include "wad/media/import_lines.h"
#include "wad/pwad_writer.h"

namespace cairnmill::cli {

struct BuildSlot {
  MapName target;
  NamedFile file;
  MapName source;
  std::optional<std::string> levelName;  // the quoted name, when one is given
};

struct BuildInputs {
  NamedFile output;  // "-": standard output
  bool toStandardOutput = false;
  std::vector<BuildSlot> slots;        // in the order they are written
  std::vector<std::string> slotFiles;  // as given, read in this order
  // The slot files' lump, flat, patch, texture and sky lines, files joined to their folder.
  std::vector<media::ImportLine> imports;
  std::string preview;  // --preview FILE.png, as given; empty when not asked for

  // The name messages give a path: as the user wrote it.
  std::string Shown(const std::string& path) const;
  // The same for every path of the build, the output's and each source's.
  std::map<std::string, std::string> ShownNames() const;
  // The sources, each once in the order first named, then the slot files and the files
  // they bring in.
  std::vector<std::string> Dependencies() const;
};

struct InputsOutcome {
  std::optional<BuildInputs> inputs;
  int status = 0;       // 1: a slot file cannot be read; 2: a usage error
  std::string message;  // what is wrong, naming the slot file and line
};
InputsOutcome GatherInputs(const CommandLine& line, const FileNaming& naming);

// Each slot's level request, by target.
std::map<MapName, LevelRequest> RequestsOf(const BuildInputs& inputs);

// The writer's plan for the inputs: a missing level fails the build.
BuildPlan PlanOf(const BuildInputs& inputs);

}  // namespace cairnmill::cli
