// Replaced by the ncursesw terminal backend.
