// A host's scripting side for the plug-in tests: descriptor handles read
// and written key by key, the descriptor registry and the action
// descriptors of the basic suite. One instance at a time (the procedures
// are plain functions); the tests look at what the plug-in recorded and
// hand it what it replays. Built into the native tests and into the
// Windows test host run under wine.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "plugins/plugin_api.h"

namespace qtx::test {

// One flat record for all value types; Type tells which of the other fields count. It has to stay
// trivially copyable, because MakeHandle and ItemsOf move arrays of it through handle memory with
// memcpy; a string member would break that.
struct TDescriptorItem {
  uint32_t Key = 0;
  uint32_t Type = 0;  // 'UntF', 'doub', 'long', 'enum', 'bool'
  uint32_t Unit = 0;  // of a unit float; the enumeration's type of 'enum'
  uint32_t Enum = 0;
  // Also carries the value of 'long' items: a double holds any 32-bit integer exactly.
  double Number = 0;
  uint8_t Flag = 0;
};
using TDescriptorItems = std::vector<TDescriptorItem>;

// The first match wins, so if a key was put twice the earlier value is found. The result points
// into `items` and is valid only until that vector changes or dies.
inline const TDescriptorItem* FindDescriptorItem(const TDescriptorItems& items, uint32_t key) {
  for (const TDescriptorItem& i : items)
    if (i.Key == key) return &i;
  return nullptr;
}

// The procedure tables are filled with static functions, which find their instance through
// Current(). Handles hold raw arrays of TDescriptorItem, while tokens and action descriptors are
// heap objects cast to the API's opaque types. The public counters go up and down with them, so a
// test can check that a plug-in gave everything back.
class TTestDescriptorHost {
 public:
  static constexpr uint32_t kUnitFloat = QTX_FOURCC("UntF");
  static constexpr uint32_t kEnumerated = QTX_FOURCC("enum");
  static constexpr uint32_t kBoolean = QTX_FOURCC("bool");

  // What the registry keeps under one key: a copy of the items, independent of the descriptor they
  // came from.
  struct TRegistered {
    TDescriptorItems Items;
    bool Persistent = false;
  };

  // `handles`: the host's handle procedures, which descriptor handles use.
  explicit TTestDescriptorHost(const PIHandleProcs* handles) : Handles(handles) {
    // From here on the static procedures serve this instance, even if an older one is still alive.
    Current() = this;
    // The member has no initialiser, so the record is reset first; slots not assigned below then
    // have a defined value.
    Read = PIReadDescriptorProcs{};
    Read.readDescriptorProcsVersion = 0;
    Read.numReadDescriptorProcs = 18;
    Read.openReadDescriptorProc = OpenRead;
    Read.closeReadDescriptorProc = CloseRead;
    Read.getKeyProc = GetKey;
    Read.getIntegerProc = GetInteger;
    Read.getFloatProc = GetFloat;
    Read.getUnitFloatProc = GetUnitFloat;
    Read.getBooleanProc = GetBoolean;
    Read.getEnumeratedProc = GetEnumerated;
    Write = PIWriteDescriptorProcs{};
    Write.numWriteDescriptorProcs = 16;
    Write.openWriteDescriptorProc = OpenWrite;
    Write.closeWriteDescriptorProc = CloseWrite;
    Write.putIntegerProc = PutInteger;
    Write.putFloatProc = PutFloat;
    Write.putUnitFloatProc = PutUnitFloat;
    Write.putBooleanProc = PutBoolean;
    Write.putEnumeratedProc = PutEnumerated;
    Params = PIDescriptorParameters{};
    // Params points at sibling members, so the object must stay where it was built.
    Params.readDescriptorProcs = &Read;
    Params.writeDescriptorProcs = &Write;
    Registry = PIDescriptorRegistryProcs{RegistryRegister, RegistryErase, RegistryGet};
    Actions = PIActionDescriptorProcs{};
    Actions.Make = ActionMake;
    Actions.Free = ActionFree;
    Actions.HasKey = ActionHasKey;
    Actions.PutUnitFloat = ActionPutUnitFloat;
    Actions.PutBoolean = ActionPutBoolean;
    Actions.PutEnumerated = ActionPutEnumerated;
    Actions.GetUnitFloat = ActionGetUnitFloat;
    Actions.GetBoolean = ActionGetBoolean;
    Actions.GetEnumerated = ActionGetEnumerated;
    // Only acquiring and releasing suites is offered; the other five slots are null.
    Basic = PISPBasicSuite{AcquireSuite, ReleaseSuite, nullptr, nullptr, nullptr, nullptr, nullptr};
  }
  ~TTestDescriptorHost() {
    // Clears the pointer only if it is still this one, so a newer instance stays reachable when an
    // older one dies.
    if (Current() == this) Current() = nullptr;
  }
  // A copy would carry pointers into the original's Read and Write.
  TTestDescriptorHost(const TTestDescriptorHost&) = delete;
  TTestDescriptorHost& operator=(const TTestDescriptorHost&) = delete;

  // Puts the scripting records into the filter record.
  void Install(PIFilterRecord& r) {
    // The filter record gets pointers to members, so this host must outlive each call made with
    // that record.
    r.descriptorParameters = &Params;
    r.sSPBasic = &Basic;
  }

  // A descriptor handle holding `items`, as a host replays one.
  PIDescriptorHandle MakeHandle(const TDescriptorItems& items) const {
    // Empty `items` give a handle of size 0 with nothing locked or copied. If newProc returns
    // null, that null is passed on.
    const int32_t size = int32_t(items.size() * sizeof(TDescriptorItem));
    PIHandle h = Handles->newProc(size);
    if (h && size > 0) std::memcpy(Handles->lockProc(h, false), items.data(), size_t(size));
    if (h && size > 0) Handles->unlockProc(h);
    return h;
  }
  // The reverse of MakeHandle; a null handle reads as no items. The handle stays with its owner.
  TDescriptorItems ItemsOf(PIDescriptorHandle h) const {
    TDescriptorItems items;
    if (!h) return items;
    // The count comes from the byte size alone: with 32-byte items, a 96-byte handle gives 3.
    const size_t n = size_t(Handles->getSizeProc(h)) / sizeof(TDescriptorItem);
    items.resize(n);
    if (n > 0) std::memcpy(items.data(), Handles->lockProc(h, false), n * sizeof(TDescriptorItem));
    if (n > 0) Handles->unlockProc(h);
    return items;
  }

  // This and the next two builders serve the tests as well as the put procedures, so replayed and
  // recorded items have the same form.
  static TDescriptorItem UnitFloat(uint32_t key, uint32_t unit, double v) {
    TDescriptorItem i;
    i.Key = key, i.Type = kUnitFloat, i.Unit = unit, i.Number = v;
    return i;
  }
  static TDescriptorItem Enumerated(uint32_t key, uint32_t type, uint32_t value) {
    TDescriptorItem i;
    i.Key = key, i.Type = kEnumerated, i.Unit = type, i.Enum = value;
    return i;
  }
  static TDescriptorItem Boolean(uint32_t key, bool v) {
    TDescriptorItem i;
    i.Key = key, i.Type = kBoolean, i.Flag = v ? 1 : 0;
    return i;
  }

  // Borrowed: the table must outlive this host.
  const PIHandleProcs* Handles;
  PIReadDescriptorProcs Read;
  PIWriteDescriptorProcs Write;
  PIDescriptorParameters Params;
  PIDescriptorRegistryProcs Registry;
  PIActionDescriptorProcs Actions;
  PISPBasicSuite Basic;
  // When false, AcquireSuite refuses every suite, which imitates a host without them.
  bool OfferSuites = true;
  // Keyed by the string the plug-in registers under. Public, so tests can both inspect entries and
  // plant their own.
  std::map<std::string, TRegistered> Registered;
  // Open tokens and action descriptors not yet freed, and suites held.
  int OpenTokens = 0, LiveDescriptors = 0, HeldSuites = 0;

 private:
  // Holds its own copy of the items, so reading can continue even if the handle is disposed of.
  // Next is the index GetKey will deliver next; Current is the item the value getters read.
  struct TReadToken {
    TDescriptorItems Items;
    size_t Next = 0;
    TDescriptorItem Current;
  };
  struct TWriteToken {
    TDescriptorItems Items;
  };
  // Returns a reference so that the constructor and destructor can assign through it. The static
  // inside a member function defined in the class is shared by all translation units of a program.
  static TTestDescriptorHost*& Current() {
    static TTestDescriptorHost* host = nullptr;
    return host;
  }
  // Dereferences without a check: the procedures may run only while an instance is alive.
  static TTestDescriptorHost& H() { return *Current(); }

  // The second argument is ignored, so items come in stored order. A null descriptor still yields
  // a token, one whose first GetKey returns false.
  static PIReadDescriptor OpenRead(PIDescriptorHandle descriptor, PIDescriptorKeyID*) {
    auto* t = new TReadToken{H().ItemsOf(descriptor), 0, {}};
    ++H().OpenTokens;
    return reinterpret_cast<PIReadDescriptor>(t);
  }
  static PIOSErr CloseRead(PIReadDescriptor token) {
    delete reinterpret_cast<TReadToken*>(token);
    --H().OpenTokens;
    return 0;
  }
  static PIBoolean GetKey(PIReadDescriptor token, PIDescriptorKeyID* key, PIDescriptorTypeID* type, int32_t* flags) {
    auto* t = reinterpret_cast<TReadToken*>(token);
    // At the end the outputs and Current are left untouched.
    if (t->Next >= t->Items.size()) return false;
    t->Current = t->Items[t->Next++];
    *key = t->Current.Key;
    *type = t->Current.Type;
    *flags = 0;
    return true;
  }
  // The item last delivered by GetKey, or a default one before the first call. Its Type is not
  // compared with the getter used: GetInteger on a unit float of 37.9 gives 37.
  static const TDescriptorItem& Got(PIReadDescriptor token) { return reinterpret_cast<TReadToken*>(token)->Current; }
  static PIOSErr GetInteger(PIReadDescriptor token, int32_t* v) { return *v = int32_t(Got(token).Number), 0; }
  static PIOSErr GetFloat(PIReadDescriptor token, double* v) { return *v = Got(token).Number, 0; }
  static PIOSErr GetUnitFloat(PIReadDescriptor token, PIDescriptorUnitID* unit, double* v) {
    *unit = Got(token).Unit;
    *v = Got(token).Number;
    return 0;
  }
  static PIOSErr GetBoolean(PIReadDescriptor token, PIBoolean* v) { return *v = Got(token).Flag, 0; }
  static PIOSErr GetEnumerated(PIReadDescriptor token, PIDescriptorEnumID* v) { return *v = Got(token).Enum, 0; }

  // Items gather in the token; a handle comes into being only when CloseWrite is called.
  static PIWriteDescriptor OpenWrite() {
    ++H().OpenTokens;
    return reinterpret_cast<PIWriteDescriptor>(new TWriteToken);
  }
  static PIOSErr CloseWrite(PIWriteDescriptor token, PIDescriptorHandle* descriptor) {
    auto* t = reinterpret_cast<TWriteToken*>(token);
    *descriptor = H().MakeHandle(t->Items);
    delete t;
    --H().OpenTokens;
    return 0;
  }
  static TDescriptorItems& Items(PIWriteDescriptor token) { return reinterpret_cast<TWriteToken*>(token)->Items; }
  static PIOSErr PutInteger(PIWriteDescriptor token, PIDescriptorKeyID key, int32_t v) {
    TDescriptorItem i;
    // There is no integer field, so the value goes into Number and GetInteger converts it back.
    i.Key = key, i.Type = QTX_FOURCC("long"), i.Number = v;
    Items(token).push_back(i);
    return 0;
  }
  static PIOSErr PutFloat(PIWriteDescriptor token, PIDescriptorKeyID key, const double* v) {
    TDescriptorItem i;
    i.Key = key, i.Type = QTX_FOURCC("doub"), i.Number = *v;
    Items(token).push_back(i);
    return 0;
  }
  static PIOSErr PutUnitFloat(PIWriteDescriptor token, PIDescriptorKeyID key, PIDescriptorUnitID unit,
                              const double* v) {
    Items(token).push_back(UnitFloat(key, unit, *v));
    return 0;
  }
  static PIOSErr PutBoolean(PIWriteDescriptor token, PIDescriptorKeyID key, PIBoolean v) {
    // Any nonzero value is stored as 1.
    Items(token).push_back(Boolean(key, v != 0));
    return 0;
  }
  static PIOSErr PutEnumerated(PIWriteDescriptor token, PIDescriptorKeyID key, PIDescriptorTypeID type,
                               PIDescriptorEnumID v) {
    Items(token).push_back(Enumerated(key, type, v));
    return 0;
  }

  // Action descriptors: a list of items on the heap.
  static TDescriptorItems& Of(PIActionDescriptor d) { return *reinterpret_cast<TDescriptorItems*>(d); }
  // Copies the items to the heap and counts the descriptor; ActionFree must be called once for
  // each.
  static PIActionDescriptor NewDescriptor(const TDescriptorItems& items) {
    ++H().LiveDescriptors;
    return reinterpret_cast<PIActionDescriptor>(new TDescriptorItems(items));
  }
  static PIOSErr ActionMake(PIActionDescriptor* d) { return *d = NewDescriptor({}), 0; }
  static PIOSErr ActionFree(PIActionDescriptor d) {
    delete &Of(d);
    --H().LiveDescriptors;
    return 0;
  }
  // The comma expression stores the answer first and then returns 0; a missing key is an answer,
  // not an error.
  static PIOSErr ActionHasKey(PIActionDescriptor d, PIDescriptorKeyID key, PIBoolean* has) {
    return *has = FindDescriptorItem(Of(d), key) != nullptr, 0;
  }
  static PIOSErr ActionPutUnitFloat(PIActionDescriptor d, PIDescriptorKeyID key, PIDescriptorUnitID unit, double v) {
    Of(d).push_back(UnitFloat(key, unit, v));
    return 0;
  }
  static PIOSErr ActionPutBoolean(PIActionDescriptor d, PIDescriptorKeyID key, PIBoolean v) {
    Of(d).push_back(Boolean(key, v != 0));
    return 0;
  }
  static PIOSErr ActionPutEnumerated(PIActionDescriptor d, PIDescriptorKeyID key, PIDescriptorEnumTypeID type,
                                     PIDescriptorEnumID v) {
    Of(d).push_back(Enumerated(key, type, v));
    return 0;
  }
  static PIOSErr ActionGetUnitFloat(PIActionDescriptor d, PIDescriptorKeyID key, PIDescriptorUnitID* unit,
                                    double* v) {
    const TDescriptorItem* i = FindDescriptorItem(Of(d), key);
    // A missing key leaves both outputs as they were, so a caller's defaults survive.
    if (!i) return piParamErr;
    *unit = i->Unit;
    *v = i->Number;
    return 0;
  }
  static PIOSErr ActionGetBoolean(PIActionDescriptor d, PIDescriptorKeyID key, PIBoolean* v) {
    const TDescriptorItem* i = FindDescriptorItem(Of(d), key);
    // The parenthesised comma expression assigns and yields 0; without the key `v` is not written.
    return i ? (*v = i->Flag, 0) : piParamErr;
  }
  static PIOSErr ActionGetEnumerated(PIActionDescriptor d, PIDescriptorKeyID key, PIDescriptorEnumTypeID* type,
                                     PIDescriptorEnumID* v) {
    const TDescriptorItem* i = FindDescriptorItem(Of(d), key);
    if (!i) return piParamErr;
    *type = i->Unit;
    *v = i->Enum;
    return 0;
  }

  static PIOSErr RegistryRegister(const char* key, PIActionDescriptor d, PIBoolean persistent) {
    // Copies the items, so the plug-in still has to free its descriptor. Registering the same key
    // again replaces the earlier entry.
    H().Registered[key] = TRegistered{Of(d), persistent != 0};
    return 0;
  }
  // Erasing an unknown key also reports success.
  static PIOSErr RegistryErase(const char* key) { return H().Registered.erase(key), 0; }
  // An unknown key gives a null descriptor with result 0, so callers must look at the pointer. A
  // found entry is handed out as a new copy, which the caller frees and may change without
  // touching the registry.
  static PIOSErr RegistryGet(const char* key, PIActionDescriptor* d) {
    const auto found = H().Registered.find(key);
    *d = found == H().Registered.end() ? nullptr : NewDescriptor(found->second.Items);
    return 0;
  }

  static PISPErr AcquireSuite(const char* name, int32_t version, const void** suite) {
    *suite = nullptr;
    if (!H().OfferSuites) return piErrPlugInHostInsufficient;
    const std::string n = name;
    // Name and version must both match exactly. The suites are members of the host, so the
    // pointers last as long as it does.
    if (n == kPIDescriptorRegistrySuite && version == kPIDescriptorRegistrySuiteVersion) *suite = &H().Registry;
    if (n == kPIActionDescriptorSuite && version == kPIActionDescriptorSuiteVersion) *suite = &H().Actions;
    if (!*suite) return piErrPlugInHostInsufficient;
    // Counted after the refusals, so a failed acquire needs no release.
    ++H().HeldSuites;
    return 0;
  }
  // Does not look at the name; a plug-in that pairs its calls brings the count back to 0.
  static PISPErr ReleaseSuite(const char*, int32_t) { return --H().HeldSuites, 0; }
};

}  // namespace qtx::test
