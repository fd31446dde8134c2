/* The code of the test modules whose descriptions the tests read. The
   modules are only ever read as data, never loaded. */
#include <stdint.h>

__declspec(dllexport) void SharpenMain(int16_t selector, void* block, intptr_t* data, int16_t* result) {
  (void)selector, (void)block, (void)data;
  *result = 0;
}

__declspec(dllexport) void BlurMain(int16_t selector, void* block, intptr_t* data, int16_t* result) {
  (void)selector, (void)block, (void)data;
  *result = 0;
}

int __stdcall DllMainCRTStartup(void* instance, unsigned reason, void* reserved) {
  (void)instance, (void)reason, (void)reserved;
  return 1;
}
