// Which stored web addresses may be opened, and as what.
#include "core/WebAddress.h"

#include <gtest/gtest.h>

namespace {

// A null opens means openable must return no URL at all.
struct Case {
    const char *stored;
    const char *opens; // nullptr: refused
};

class WebAddress : public ::testing::TestWithParam<Case> {};

// Accepted addresses must render exactly as expected through QUrl::toString.
TEST_P(WebAddress, OpensOnlyHttpAndHttps) {
    const std::optional<QUrl> url = webaddress::openable(QString::fromUtf8(GetParam().stored));
    if (!GetParam().opens) {
        EXPECT_FALSE(url) << url->toString().toStdString();
        return;
    }
    ASSERT_TRUE(url);
    EXPECT_EQ(url->toString(), QString::fromUtf8(GetParam().opens));
}

// A bare host gets http added, scheme and host are lower-cased, spaces around the address are
// trimmed, and ports are kept. Local paths, Windows and UNC paths, every scheme other than http
// and https, and an https address without a host are refused, as is empty text.
INSTANTIATE_TEST_SUITE_P(
    Addresses, WebAddress,
    ::testing::Values(Case{"https://mail.example/login", "https://mail.example/login"},
                      Case{"HTTP://Example.com", "http://example.com"},
                      Case{"www.cmbchina.com", "http://www.cmbchina.com"},
                      Case{"  bank.example/path?q=1  ", "http://bank.example/path?q=1"},
                      Case{"example.com:8080/x", "http://example.com:8080/x"},
                      Case{"localhost:80", "http://localhost:80"},
                      Case{"file:///etc/passwd", nullptr}, Case{"/etc/passwd", nullptr},
                      Case{"~/notes.txt", nullptr}, Case{"javascript:alert(1)", nullptr},
                      Case{"mailto:a@example.com", nullptr}, Case{"ftp://files.example", nullptr},
                      Case{"smb://server/share", nullptr},
                      Case{"C:\\Windows\\notepad.exe", nullptr}, Case{"\\\\server\\share", nullptr},
                      Case{"data:text/html,hi", nullptr}, Case{"https://", nullptr},
                      Case{"", nullptr}));

} // namespace
