// A test filter plug-in that reports what its host gives it. The test picks
// a scenario through the environment: QTX_PROBE holds its name, optionally
// followed by ";fail=S:C" (return code C from selector S), and the plug-in
// appends one line per observation to the file named by QTX_PROBE_LOG.
//
// Scenarios:
//   order      rows copied one by one; logs every selector
//   cache      asks for a block, the same block, then a part of it
//   plane1     asks for the green plane only
//   procs      calls the buffer, handle, property, suite, abort and colour procedures
//   params     keeps a counter in its parameter block and one in its data word
//   abort      writes the first row, asks for the second, then cancels
//   progress   inverts the image, reports progress 5 of 10, asks whether to stop
//   badplanes  raises the record's planes field and asks for planes 0 to 5
//   badrect    asks for a rectangle far outside the image
//   loop       never finishes asking for data
//   outside    writes outside the image (a rectangle partly past its right edge)
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "native_description.h"

QTX_NATIVE_DESCRIPTION(kProbeDescription) = TNativeDescriptionWriter()
                                                .Kind("8BFM")
                                                .Text("name", "Probe")
                                                .Text("catg", "QTX Tests")
                                                .Entry("ProbeFilterMain")
                                                .Done();

namespace {

const PIRect kNone = {0, 0, 0, 0};

void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Log(const char* format, ...) {
  const char* path = getenv("QTX_PROBE_LOG");
  if (!path) return;
  FILE* f = fopen(path, "a");
  if (!f) return;
  va_list args;
  va_start(args, format);
  vfprintf(f, format, args);
  va_end(args);
  fputc('\n', f);
  fclose(f);
}

bool Is(const char* scenario) {
  const char* probe = getenv("QTX_PROBE");
  if (!probe) return false;
  const size_t n = strlen(scenario);
  return strncmp(probe, scenario, n) == 0 && (probe[n] == '\0' || probe[n] == ';');
}

// The code the scenario asks this selector to return, 0 when none.
int16_t FailureFor(int16_t selector) {
  const char* probe = getenv("QTX_PROBE");
  const char* fail = probe ? strstr(probe, ";fail=") : nullptr;
  int s = 0, code = 0;
  if (fail && sscanf(fail, ";fail=%d:%d", &s, &code) == 2 && s == selector) return int16_t(code);
  return 0;
}

int gContinueCalls = 0;
uint8_t* gFirstBlock = nullptr;

void Rows(PIFilterRecord* r, int top, int bottom) {
  r->inRect = r->outRect = PIRect{int16_t(top), r->filterRect.left, int16_t(bottom), r->filterRect.right};
  r->inLoPlane = r->outLoPlane = 0;
  r->inHiPlane = r->outHiPlane = 2;
}

void CopyBlock(PIFilterRecord* r, bool invert) {
  const uint8_t* in = static_cast<const uint8_t*>(r->inData);
  uint8_t* out = static_cast<uint8_t*>(r->outData);
  const int h = r->outRect.bottom - r->outRect.top, w = r->outRect.right - r->outRect.left;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w * 3; ++x) {
      const uint8_t v = in[y * r->inRowBytes + x];
      out[y * r->outRowBytes + x] = invert ? uint8_t(255 - v) : v;
    }
}

void Procs(PIFilterRecord* r) {
  PIBufferProcs* b = r->bufferProcs;
  PIBufferID id = reinterpret_cast<PIBufferID>(1);
  PIOSErr e = b->allocateProc(0, &id);
  Log("buffer 0 %d %s", e, id ? "some" : "none");
  e = b->allocateProc(100, &id);
  char* p = b->lockProc(id, 0);
  bool zero = true;
  for (int i = 0; i < 100; ++i) zero = zero && p[i] == 0;
  memset(p, 7, 100);
  b->unlockProc(id);
  b->freeProc(id);
  b->freeProc(id);  // a second free of the same buffer is ignored
  Log("buffer 100 %d %s", e, zero ? "zeroed" : "dirty");
  Log("buffer space %s", b->spaceProc() > 0 ? "positive" : "none");
  Log("buffer versions %d %d", b->bufferProcsVersion, b->numBufferProcs);

  PIHandleProcs* h = r->handleProcs;
  PIHandle handle = h->newProc(10);
  const int32_t size10 = h->getSizeProc(handle);
  char* bytes = h->lockProc(handle, 0);
  memset(bytes, 9, 10);
  h->unlockProc(handle);
  const PIOSErr grown = h->setSizeProc(handle, 20);
  bytes = h->lockProc(handle, 0);
  Log("handle %d %d %d %d %d", size10, grown, h->getSizeProc(handle), bytes[9], bytes[19]);
  h->disposeProc(handle);
  h->disposeProc(nullptr);
  Log("handle after dispose %d", h->getSizeProc(handle));
  Log("handle versions %d %d", h->handleProcsVersion, h->numHandleProcs);

  intptr_t simple = 0;
  PIHandle complex = nullptr;
  Log("property %d", r->propertyProcs->getPropertyProc(QTX_FOURCC("8BIM"), QTX_FOURCC("nuid"), 0, &simple, &complex));
  const void* suite = reinterpret_cast<const void*>(1);
  const PISPErr acquired = r->sSPBasic->AcquireSuite("any", 1, &suite);
  Log("suite %d %s", acquired, suite ? "some" : "none");
  void* blockOut = reinterpret_cast<void*>(1);
  const PISPErr allocated = r->sSPBasic->AllocateBlock(16, &blockOut);
  Log("block %d %s", allocated, blockOut ? "some" : "none");
  Log("abort %d", r->abortProc());
  PIColorServicesInfo info;
  memset(&info, 0xFF, sizeof info);
  const PIOSErr served = r->colorServices(&info);
  Log("colour %d %d %d", served, info.infoSize, info.sourceSpace);
  Log("record %d %d %d %d %d %d %d", r->planes, r->imageMode, r->filterCase, r->depth, r->haveMask, r->autoMask,
      r->hostSig == QTX_FOURCC("TSLN"));
}

}  // namespace

QTX_PLUGIN_EXPORT void ProbeFilterMain(int16_t selector, void* block, intptr_t* data, int16_t* result) {
  *result = FailureFor(selector);
  if (selector == filterSelectorAbout) return;
  PIFilterRecord* r = static_cast<PIFilterRecord*>(block);
  Log("selector %d", selector);
  if (*result != 0) return;
  const int height = r->filterRect.bottom;
  if (selector == filterSelectorParameters && Is("params")) {
    if (!r->parameters) r->parameters = r->handleProcs->newProc(4);
    Log("params new");
  }
  if (selector == filterSelectorStart) {
    gContinueCalls = 0;
    if (Is("order") || Is("abort")) Rows(r, 0, 1);
    if (Is("progress")) Rows(r, 0, height);
    if (Is("cache")) {
      r->inRect = PIRect{0, 0, 4, 4};
      r->inLoPlane = 0, r->inHiPlane = 2;
    }
    if (Is("plane1")) {
      r->inRect = r->filterRect;
      r->inLoPlane = r->inHiPlane = 1;
    }
    if (Is("procs")) Procs(r);
    if (Is("params")) {
      int32_t* counter = reinterpret_cast<int32_t*>(r->handleProcs->lockProc(r->parameters, 0));
      Log("params %d data %ld", ++*counter, long(++*data));
      r->handleProcs->unlockProc(r->parameters);
    }
    if (Is("badplanes")) {
      Rows(r, 0, 1);
      r->planes = 8;  // the host keeps to the image's three planes all the same
      r->inHiPlane = 5;
    }
    if (Is("badrect")) r->inRect = PIRect{0, 0, 30000, 30000};
    if (Is("loop")) r->inRect = r->filterRect;
    if (Is("outside")) {
      r->outRect = PIRect{0, int16_t(r->filterRect.right - 2), 1, int16_t(r->filterRect.right + 2)};
      r->outLoPlane = 0, r->outHiPlane = 2;
    }
  }
  if (selector != filterSelectorContinue) return;
  ++gContinueCalls;
  if (Is("order")) {
    CopyBlock(r, false);
    const int next = r->outRect.bottom;
    if (next < height)
      Rows(r, next, next + 1);
    else
      r->inRect = r->outRect = kNone;
  } else if (Is("abort")) {
    if (gContinueCalls == 1) {
      memset(r->outData, 0, size_t(r->outRowBytes));
      Rows(r, 1, 2);
    } else {
      *result = piUserCanceledErr;
    }
  } else if (Is("progress")) {
    CopyBlock(r, true);
    r->progressProc(5, 10);
    Log("abort %d", r->abortProc());
    r->inRect = r->outRect = kNone;
  } else if (Is("cache")) {
    uint8_t* in = static_cast<uint8_t*>(r->inData);
    if (gContinueCalls == 1) {
      gFirstBlock = in;
      Log("block %d %d %d %d", in[0], in[1], in[2], r->inRowBytes);
    } else if (gContinueCalls == 2) {
      Log("same %d", in == gFirstBlock);
      r->inRect = PIRect{1, 1, 3, 3};
    } else {
      Log("part %ld %d", long(in - gFirstBlock), r->inRowBytes);
      r->inRect = kNone;
    }
  } else if (Is("plane1")) {
    const uint8_t* in = static_cast<const uint8_t*>(r->inData);
    Log("green %d %d %d %d", in[0], in[1], r->inColumnBytes, r->inRowBytes);
    r->inRect = kNone;
  } else if (Is("outside")) {
    uint8_t* out = static_cast<uint8_t*>(r->outData);
    memset(out, 0, size_t(r->outRowBytes));
    r->outRect = kNone;
  } else if (!Is("loop")) {
    r->inRect = r->outRect = r->maskRect = kNone;
  }
}
