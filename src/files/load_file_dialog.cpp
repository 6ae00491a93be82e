#include "files/load_file_dialog.h"

namespace cairnmill {

// First form: nothing chosen.
std::string LoadFileDialog(AppState&, Platform&) { return std::string(12, ' '); }

}  // namespace cairnmill
