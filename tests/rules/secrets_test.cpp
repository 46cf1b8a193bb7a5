// What of the environment never reaches a shared report.
#include "rules/secrets.h"

#include <gtest/gtest.h>

#include "collectors/collectors.h"
#include "fake_platform.h"

namespace veyrant {
namespace {

TEST(Secrets, NamesThatHideTheWholeValue) {
  const char* const names[] = {
      "DB_PASS",                         // *_PASS
      "SSHPASS",                         // sshpass reads it
      "RCLONE_CONFIG_PASS",              // rclone's config password
      "MYSQL_PWD",                       // *PWD: the mysql client's password
      "SENTRY_DSN",                      // *_DSN: the key is the URL's user
      "CI_JOB_JWT",                      // GitLab's job token
      "CI_JOB_JWT_V2",                   // ... in its second form
      "ACTIONS_ID_TOKEN_REQUEST_TOKEN",  // GitHub Actions
      "AWS_SESSION_TOKEN",               // *_SESSION_TOKEN
      "AWS_SECRET_ACCESS_KEY",           // *SECRET*
      "NODE_AUTH_TOKEN",                 // *_AUTH_TOKEN
      "DOCKER_AUTH_CONFIG",              // registry credentials as JSON
      "npm_config__auth",                // npm's base64 user:password
      "REDISCLI_AUTH",                   // redis-cli's password
      "CONSUL_HTTP_AUTH",                // user:password
      "session_cookie",                  // *COOKIE*
      "HTTP_AUTHORIZATION",              // a header passed on by CGI
      "SLACK_WEBHOOK_URL",               // the URL itself is the secret
      "GOOGLE_APPLICATION_CREDENTIALS",  // *CREDENTIAL*
      "AZURE_CLIENT_SECRET",             // *SECRET*
      "AZURE_STORAGE_KEY",               // *_KEY
      "VAULT_TOKEN",                     // *TOKEN*
      "BORG_PASSPHRASE",                 // *PASSPHRASE*
      "Pgpassword",                      // any letter case, as on Windows
      // longer than a name raised to upper case on the stack
      "deploy_pipeline_of_the_billing_service_in_the_european_region_Token",
  };
  for (const char* name : names) EXPECT_TRUE(IsSecretName(name)) << name;
}

TEST(Secrets, NamesThatMustStayVisible) {
  const char* const names[] = {
      "PWD",                       // the working folder
      "OLDPWD",                    // the one before
      "XAUTHORITY",                // a file name, not a cookie
      "SSH_AUTH_SOCK",             // a socket path
      "DBUS_SESSION_BUS_ADDRESS",  // a socket address
      "XDG_SESSION_TYPE",          // x11 or wayland
      "XDG_SESSION_ID",            // a number
      "DESKTOP_SESSION",           // the desktop's name
      "SESSIONNAME",               // Windows: Console
      "SSH_ASKPASS",               // a program that asks
      "GIT_ASKPASS",               // ... for git
      "SUDO_ASKPASS",              // ... for sudo
      "PGPASSFILE",                // a file name
      "PATH",                      // no secret word anywhere
      "KEYBOARD",                  // KEY, but not *_KEY
  };
  for (const char* name : names) EXPECT_FALSE(IsSecretName(name)) << name;
}

TEST(Secrets, SecretsInsideValues) {
  struct Case {
    const char* why;
    const char* value;
    const char* shown;
  };
  const Case cases[] = {
      {"a database URL keeps scheme, user, host and path", "postgres://u:pass7@db/x",
       "postgres://u:<hidden>@db/x"},
      {"a proxy with a port", "http://bob:hunter8@proxy:3128", "http://bob:<hidden>@proxy:3128"},
      {"a password without a user", "redis://:p19@cache:6379", "redis://:<hidden>@cache:6379"},
      {"an @ inside the password", "https://u:p@ss@host/a", "https://u:<hidden>@host/a"},
      {"an @ in the path is no user", "https://registry/@scope/pkg", "https://registry/@scope/pkg"},
      {"a user without password stays", "https://dana@git.example/r", "https://dana@git.example/r"},
      {"an empty password", "ftp://anon:@files", "ftp://anon:@files"},
      {"every URL of a list", "https://a:1@x,https://b:2@y",
       "https://a:<hidden>@x,https://b:<hidden>@y"},
      {"no URL at all", "/usr/local/bin:/usr/bin", "/usr/local/bin:/usr/bin"},
      {"Azure's account key",
       "DefaultEndpointsProtocol=https;AccountName=acct;AccountKey=abc+/1==;EndpointSuffix=core",
       "DefaultEndpointsProtocol=https;AccountName=acct;AccountKey=<hidden>;EndpointSuffix=core"},
      {"ADO.NET, keys in any case and with blanks", "Server=db;User Id=sa; password = s3cr;Pwd=x",
       "Server=db;User Id=sa; password = <hidden>;Pwd=<hidden>"},
      {"a quoted password may hold the separator", "Server=db;Password=\"a;b\";Db=x",
       "Server=db;Password=<hidden>;Db=x"},
      {"ODBC braces", "Driver={SQL};PWD={a;b};Uid=u", "Driver={SQL};PWD=<hidden>;Uid=u"},
      {"a shared access signature", "BlobEndpoint=https://a;SharedAccessSignature=sv=1&sig=Zz%3D",
       "BlobEndpoint=https://a;SharedAccessSignature=<hidden>"},
      {"a signed URL's sig", "https://acct.blob/c?sv=2021&sig=Zz%3D&se=1",
       "https://acct.blob/c?sv=2021&sig=<hidden>&se=1"},
      {"a Service Bus key", "Endpoint=sb://ns/;SharedAccessKeyName=r;SharedAccessKey=K1=",
       "Endpoint=sb://ns/;SharedAccessKeyName=r;SharedAccessKey=<hidden>"},
      {"a key that only ends like one", "Server=db;NoPassword=1", "Server=db;NoPassword=1"},
  };
  for (const Case& c : cases) EXPECT_EQ(WithoutSecrets(c.value), c.shown) << c.why;
}

// The collector applies both rules, whatever the platform.
TEST(Secrets, TheEnvironmentSectionHidesThem) {
  testing::FakePlatform os;
  os.environment = {"DATABASE_URL=postgres://u:pass7@db/x", "MYSQL_PWD=pw", "PWD=/srv",
                    "AZURE_STORAGE_CONNECTION_STRING=AccountName=a;AccountKey=k=="};
  ReportState state;
  EXPECT_EQ(testing::RunCollector(os, state, Get_Environment),
            "DATABASE_URL=postgres://u:<hidden>@db/x\r\nMYSQL_PWD=<hidden>\r\nPWD=/srv\r\n"
            "AZURE_STORAGE_CONNECTION_STRING=AccountName=a;AccountKey=<hidden>\r\n\r\n");
}

}  // namespace
}  // namespace veyrant
