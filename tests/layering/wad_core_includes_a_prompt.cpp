// A WAD core source that includes the Save screen's header: it must not compile.
#include "prompts/pwad_builder.h"
