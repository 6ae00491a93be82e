// The interactive tool: the real terminal's services around the main screen.
#include <cstdio>

int main() {
  std::fputs("cairnmill: the terminal backend is not built yet\n", stderr);
  return 2;
}
