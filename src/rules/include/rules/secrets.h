// What of the environment never reaches a report: a report is often mailed
// or pasted, and the environment holds the passwords and tokens of every
// tool the user set up.
#pragma once

#include <string>
#include <string_view>

namespace veyrant {

inline constexpr std::string_view kHidden = "<hidden>";

// Whether a variable's name marks its whole value as a secret, in any
// letter case (the same rules for Windows and Linux names).
bool IsSecretName(std::string_view name);

// The value with the secrets inside it replaced by kHidden: the password of
// every URL with user information (scheme, user, host and path stay) and
// the secret parts of connection strings and signed URLs ("AccountKey=",
// "Password=", "Pwd=", "SharedAccessSignature=", "sig=" ...).
std::string WithoutSecrets(std::string_view value);

}  // namespace veyrant
