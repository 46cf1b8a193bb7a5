#include "rules/secrets.h"

#include <algorithm>
#include <array>

namespace veyrant {

namespace {

// Parts of a name that mark a secret wherever they stand.
constexpr std::array<std::string_view, 14> kSecretWords = {
    "PASSWORD", "PASSWD",     "PASSPHRASE",  "SECRET", "TOKEN",  "CREDENTIAL",    "API_KEY",
    "APIKEY",   "ACCESS_KEY", "PRIVATE_KEY", "JWT",    "COOKIE", "AUTHORIZATION", "WEBHOOK"};
// Endings: SSHPASS and DB_PASS, MYSQL_PWD, SENTRY_DSN, REDISCLI_AUTH and
// npm's _auth, DOCKER_AUTH_CONFIG.
constexpr std::array<std::string_view, 8> kSecretEndings = {
    "_KEY", "_PAT", "PASS", "PWD", "_DSN", "_AUTH", "_AUTH_CONFIG", "_CREDS"};
constexpr std::array<std::string_view, 3> kSecretNames = {"DSN", "AUTH", "CREDS"};
// Names a rule above would catch that hold no secret: the working folder,
// helper programs and the sockets and files of the desktop session.
constexpr std::array<std::string_view, 6> kVisibleNames = {
    "PWD", "OLDPWD", "SSH_ASKPASS", "GIT_ASKPASS", "SUDO_ASKPASS", "SYSTEMD_ASKPASS"};

// Keys of connection strings and signed URLs whose value is a secret.
constexpr std::array<std::string_view, 8> kSecretKeys = {
    "accountkey",      "password", "pwd",      "passwd", "sharedaccesssignature",
    "sharedaccesskey", "sig",      "accesskey"};

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string UpperAscii(std::string_view text) {
  std::string upper(text);
  std::transform(upper.begin(), upper.end(), upper.begin(), Upper);
  return upper;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Hides the password of each "scheme://user:password@host" in text.
std::string WithoutUrlPasswords(std::string_view text) {
  std::string out;
  std::size_t copied = 0;
  std::size_t next = 0;
  for (std::size_t scheme = text.find("://"); scheme != text.npos;
       scheme = text.find("://", next)) {
    const std::size_t start = scheme + 3;
    next = start;
    const std::size_t end = std::min(text.find_first_of("/?#\"' \t<>", start), text.size());
    const std::string_view authority = text.substr(start, end - start);
    const std::size_t at = authority.rfind('@');
    if (at == authority.npos) continue;
    const std::size_t colon = authority.substr(0, at).find(':');
    if (colon == authority.npos || colon + 1 == at) continue;  // no password, or an empty one
    out.append(text.substr(copied, start + colon + 1 - copied)).append(kHidden);
    copied = start + at;
    next = copied;
  }
  return out.append(text.substr(copied));
}

// Hides the values of secret keys in "Key=value;..." and "?key=value&...".
std::string WithoutSecretPairs(std::string_view text) {
  std::string out;
  std::size_t copied = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (at > 0 && text[at - 1] != ';' && text[at - 1] != '&' && text[at - 1] != '?') continue;
    const char separator = at == 0 ? ';' : text[at - 1];
    std::size_t keyAt = at;
    while (keyAt < text.size() && IsBlank(text[keyAt])) ++keyAt;
    const std::size_t equals = text.find('=', keyAt);
    if (equals == text.npos) break;
    std::string_view key = text.substr(keyAt, equals - keyAt);
    while (!key.empty() && IsBlank(key.back())) key.remove_suffix(1);
    std::string lower(key);
    std::transform(lower.begin(), lower.end(), lower.begin(), Lower);
    if (std::find(kSecretKeys.begin(), kSecretKeys.end(), lower) == kSecretKeys.end()) continue;
    std::size_t valueAt = equals + 1;
    while (valueAt < text.size() && IsBlank(text[valueAt])) ++valueAt;
    std::size_t end = 0;
    const char open = valueAt < text.size() ? text[valueAt] : '\0';
    if (open == '"' || open == '\'' || open == '{') {
      // A quoted value may hold the separator.
      const std::size_t close = text.find(open == '{' ? '}' : open, valueAt + 1);
      end = close == text.npos ? text.size() : close + 1;
    } else {
      const std::string_view stops = separator == ';' ? ";" : "&#";
      end = std::min(text.find_first_of(stops, valueAt), text.size());
    }
    if (end == valueAt) continue;
    out.append(text.substr(copied, valueAt - copied)).append(kHidden);
    copied = end;
    at = end == 0 ? 0 : end - 1;
  }
  return out.append(text.substr(copied));
}

}  // namespace

bool IsSecretName(std::string_view name) {
  // Asked for every variable of the environment: a short name is raised to
  // upper case on the stack, not on the heap.
  std::array<char, 64> stack{};
  std::string heap;
  std::string_view upper;
  if (name.size() <= stack.size()) {
    std::transform(name.begin(), name.end(), stack.begin(), Upper);
    upper = std::string_view(stack.data(), name.size());
  } else {
    heap = UpperAscii(name);
    upper = heap;
  }
  if (std::find(kVisibleNames.begin(), kVisibleNames.end(), upper) != kVisibleNames.end())
    return false;
  if (std::find(kSecretNames.begin(), kSecretNames.end(), upper) != kSecretNames.end()) return true;
  // One pass over the name, a word tried only where its first letter stands.
  static constexpr auto kFirstLetters = [] {
    std::array<bool, 256> first{};
    for (const std::string_view word : kSecretWords)
      first[static_cast<unsigned char>(word[0])] = true;
    return first;
  }();
  for (std::size_t at = 0; at < upper.size(); ++at) {
    if (!kFirstLetters[static_cast<unsigned char>(upper[at])]) continue;
    const std::string_view rest = upper.substr(at);
    for (const std::string_view word : kSecretWords)
      if (rest.starts_with(word)) return true;
  }
  for (const std::string_view ending : kSecretEndings)
    if (upper.ends_with(ending)) return true;
  return false;
}

std::string WithoutSecrets(std::string_view value) {
  return WithoutSecretPairs(WithoutUrlPasswords(value));
}

}  // namespace veyrant
