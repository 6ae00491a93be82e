// The command-line tests run programs through the support library's runner.
#pragma once

#include "support/run_program.h"
