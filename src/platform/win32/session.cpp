// [Session]: the edition of Windows and the shell that runs the desktop,
// from the registry (and GetProductInfo where the registry names no
// edition). The desktop, window manager and session type are the other
// systems' words.
#include "platform/platform.h"
// After platform.h: <windows.h> turns several names into macros.
#include <windows.h>

#include <cwchar>
#include <string>

#include "win32/registry_values.h"
#include "win32/win32_internal.h"
#include "win32/win32_platform.h"

namespace veyrant {

namespace {

class Win32Session final : public SessionTopic {
public:
  SessionFacts ReadSession() override;
};

const wchar_t* const kCurrentVersion = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
const wchar_t* const kWinlogon = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";

// GetProductInfo's editions, as Windows names them.
const wchar_t* EditionName(DWORD product) {
  switch (product) {
    case PRODUCT_ULTIMATE:
      return L"Ultimate";
    case PRODUCT_ULTIMATE_N:
      return L"Ultimate N";
    case PRODUCT_HOME_BASIC:
      return L"Home Basic";
    case PRODUCT_HOME_BASIC_N:
      return L"Home Basic N";
    case PRODUCT_HOME_PREMIUM:
      return L"Home Premium";
    case PRODUCT_HOME_PREMIUM_N:
      return L"Home Premium N";
    case PRODUCT_BUSINESS:
      return L"Business";
    case PRODUCT_BUSINESS_N:
      return L"Business N";
    case PRODUCT_ENTERPRISE:
      return L"Enterprise";
    case PRODUCT_ENTERPRISE_N:
      return L"Enterprise N";
    case PRODUCT_STARTER:
      return L"Starter";
    case PRODUCT_STARTER_N:
      return L"Starter N";
    case PRODUCT_PROFESSIONAL:
      return L"Professional";
    case PRODUCT_PROFESSIONAL_N:
      return L"Professional N";
    case PRODUCT_CORE:
      return L"Home";
    case PRODUCT_CORE_N:
      return L"Home N";
    case PRODUCT_CORE_SINGLELANGUAGE:
      return L"Home Single Language";
    case PRODUCT_EDUCATION:
      return L"Education";
    case PRODUCT_EDUCATION_N:
      return L"Education N";
    case PRODUCT_STANDARD_SERVER:
      return L"Standard";
    case PRODUCT_DATACENTER_SERVER:
      return L"Datacenter";
    case PRODUCT_ENTERPRISE_SERVER:
      return L"Enterprise";
    case PRODUCT_WEB_SERVER:
      return L"Web Server";
    default:
      return nullptr;
  }
}

// GetProductInfo's edition (Vista and later); nothing where Windows lacks
// the call or names no edition we know.
const wchar_t* ProductEdition() {
  using ProductInfo = BOOL WINAPI(DWORD, DWORD, DWORD, DWORD, DWORD*);
  static ProductInfo* const productInfo =
      win32::FindEntry<ProductInfo>(L"kernel32.dll", "GetProductInfo");
  if (productInfo == nullptr) return nullptr;
  const auto major = win32::RegistryNumber(HKEY_LOCAL_MACHINE, kCurrentVersion,
                                           L"CurrentMajorVersionNumber", KEY_WOW64_64KEY);
  const auto minor = win32::RegistryNumber(HKEY_LOCAL_MACHINE, kCurrentVersion,
                                           L"CurrentMinorVersionNumber", KEY_WOW64_64KEY);
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  if (!major && GetVersionExW(&version) == 0) return nullptr;
  DWORD product = 0;
  if (productInfo(major ? static_cast<DWORD>(*major) : version.dwMajorVersion,
                  minor ? static_cast<DWORD>(minor.value_or(0)) : version.dwMinorVersion, 0, 0,
                  &product) == 0)
    return nullptr;
  return EditionName(product);
}

std::wstring Edition() {
  auto name =
      win32::RegistryText(HKEY_LOCAL_MACHINE, kCurrentVersion, L"ProductName", KEY_WOW64_64KEY);
  if (!name) return {};
  if (win32::RegistryText(HKEY_LOCAL_MACHINE, kCurrentVersion, L"EditionID", KEY_WOW64_64KEY)) {
    // The name holds the edition ("Windows 10 Pro"); Windows 11 kept
    // Windows 10's, and its builds start at 22000.
    const auto build = win32::RegistryText(HKEY_LOCAL_MACHINE, kCurrentVersion,
                                           L"CurrentBuildNumber", KEY_WOW64_64KEY);
    if (build && std::wcstoul(build->c_str(), nullptr, 10) >= 22000 &&
        name->starts_with(L"Windows 10 "))
      name->replace(8, 2, L"11");
    return *name;
  }
  // Before EditionID the name tells the version only ("Microsoft Windows 7").
  if (const wchar_t* edition = ProductEdition();
      edition != nullptr && name->find(edition) == std::wstring::npos)
    *name += std::wstring(L" ") + edition;
  return *name;
}

// The user's own shell where one is set, else the machine's.
std::wstring Shell() {
  if (auto own = win32::RegistryText(HKEY_CURRENT_USER, kWinlogon, L"Shell")) return *own;
  return win32::RegistryText(HKEY_LOCAL_MACHINE, kWinlogon, L"Shell", KEY_WOW64_64KEY)
      .value_or(L"");
}

}  // namespace

std::unique_ptr<SessionTopic> win32::MakeSession(Win32Platform& /*os*/) {
  return std::make_unique<Win32Session>();
}

SessionFacts Win32Session::ReadSession() {
  SessionFacts facts;
  facts.edition = win32::Utf8Of(Edition().c_str());
  facts.shell = win32::Utf8Of(Shell().c_str());
  return facts;
}

}  // namespace veyrant
