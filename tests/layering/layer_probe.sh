#!/bin/bash
# The layer rule at compile time: each probe source is compiled with the include roots of
# the target it stands for, as the build gives them; an include of a layer the target does
# not link must fail as a missing header, and an allowed one must compile.
#   layer_probe.sh COMPILER PROBE_FOLDER BATCH_TOOL APP WAD_CORE MAP_INFORMATION RESOURCES
#                  SLOTS MEDIA
# each after the folder the target's include folders, separated by ";".
set -u
compiler=$1
probes=$2
batch_tool=$3
app=$4
wad_core=$5
map_information=$6
resources=$7
slots=$8
media=$9
failures=0

flags_of() {
  local IFS=';'
  for folder in $1; do printf -- '-I%s\n' "$folder"; done
}

# probe INCLUDES SOURCE compiles|fails [HEADER]
probe() {
  local includes=$1 source=$2 expected=$3 header=${4:-}
  local output status
  mapfile -t flags < <(flags_of "$includes")
  output=$("$compiler" -std=c++20 -fsyntax-only "${flags[@]}" "$probes/$source" 2>&1)
  status=$?
  if [[ $expected == compiles && $status -ne 0 ]]; then
    echo "FAIL: $source should compile:"; echo "$output"; failures=$((failures + 1))
  elif [[ $expected == fails ]]; then
    if [[ $status -eq 0 ]]; then
      echo "FAIL: $source compiled, but $header is not the target's to include"
      failures=$((failures + 1))
    elif ! grep -q "$header.*No such file\|'$header' file not found" <<<"$output"; then
      echo "FAIL: $source failed for another reason than $header:"; echo "$output"
      failures=$((failures + 1))
    else
      echo "ok: $source does not compile ($header not found)"
    fi
  else
    echo "ok: $source compiles"
  fi
}

probe "$batch_tool" batch_tool_includes_the_pack.cpp compiles
probe "$batch_tool" batch_tool_includes_a_screen.cpp fails screen/palette.h
probe "$batch_tool" batch_tool_includes_the_resource_work.cpp fails wad/resources/resource_plan.h
probe "$app" screen_includes_the_pack.cpp compiles
probe "$app" screen_includes_the_umapinfo_work.cpp fails wad/umapinfo/umapinfo_document.h
probe "$wad_core" wad_core_includes_a_prompt.cpp fails prompts/pwad_builder.h
probe "$wad_core" wad_core_includes_the_terminal.cpp fails platform/terminal/terminal_platform.h
probe "$wad_core" wad_core_includes_the_pack.cpp fails wad/pack/pack.h
probe "$wad_core" wad_core_includes_media.cpp fails wad/media/pack_preview.h
probe "$wad_core" wad_core_includes_map_information.cpp fails wad/umapinfo/umapinfo_document.h
probe "$map_information" map_information_includes_the_slot_planner.cpp fails wad/slots/slot_plan.h
probe "$media" media_includes_the_pack.cpp fails wad/pack/pack.h
probe "$media" media_includes_the_resource_work.cpp fails wad/resources/resource_plan.h
probe "$resources" resources_includes_the_pack.cpp fails wad/pack/pack.h
probe "$slots" slots_include_the_resource_work.cpp fails wad/resources/resource_plan.h
probe "$slots" slots_include_the_pack.cpp fails wad/pack/pack.h
for part in "$resources" "$slots" "$media"; do
  probe "$part" wad_parts_include_what_they_sit_on.cpp compiles
done
exit $((failures > 0))
