#include "compile/prompts.h"

namespace cairnmill {

// First forms: fixed answers.
void AskTargetSlot(AppState& state, Platform&) { state.promptEpisode = state.promptMission = 1; }
void AskSourceLevel(AppState& state, Platform&) { state.promptEpisode = state.promptMission = 1; }
void AskOutputName(AppState&, Platform&) {}

}  // namespace cairnmill
