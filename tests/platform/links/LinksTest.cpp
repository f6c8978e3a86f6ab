/*
 * Checks which addresses may be opened and what becomes of each. IsOpenableLink is tried alone
 * against a table; the other tests send links through LinkSystem::Open with a KeepingOpener
 * installed, whose vector shows what was passed on. An accepted link reaches both the opener and
 * the opened() list. A refused one reaches neither and leaves one warning.
 */
#include <string>
#include <vector>

#include "platform/links/Links.h"
#include "support/EngineFixture.h"

namespace cl {
namespace {

using LinksTest = testing::EngineTest;

TEST(IsOpenableLink, AcceptsOnlyWebAndStoreAddressesWithoutControlCharacters) {
    struct Case {
        // A string with its length, not a char pointer: the case with a zero byte after the 19
        // characters of a good address must keep all 24, or it would read as openable.
        std::string url;
        bool openable;
    };
    const Case cases[] = {
        {"http://example.com", true},
        {"https://example.com/path?q=1&r=2", true},
        {"market://details?id=com.commuterline.game", true},
        {"itms-apps://itunes.apple.com/app/id123", true},
        {"https://example.com/caf\xc3\xa9", true},  // UTF-8 is not a control character
        {"", false},
        {"http://", false},
        {"https://", false},
        {"market://", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com", false},
        {"mailto:someone@example.com", false},
        {"example.com", false},
        {"HTTP://EXAMPLE.COM", false},  // schemes are matched as written
        {" https://example.com", false},
        {"https://example.com/a b", false},
        {"https://example.com\n--new-window", false},
        {"https://example.com\t", false},
        {"https://example.com\r", false},
        {std::string("https://example.com\0evil", 24), false},
        {"https://example.com\x7f", false},
        {"-https://example.com", false},
        {"https:/example.com", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsOpenableLink(c.url), c.openable) << '"' << c.url << '"';
    }
}

// Writes to the test's vector because the link system takes ownership of the opener; the vector
// must outlive any Open call.
class KeepingOpener : public LinkOpener {
public:
    explicit KeepingOpener(std::vector<std::string>& out) : out_(out) {}
    void Open(const std::string& url) override { out_.push_back(url); }

private:
    std::vector<std::string>& out_;
};

TEST_F(LinksTest, LinkSystemRecordsAndForwardsEachLinkToTheOpener) {
    auto& links = engine.System<LinkSystem>();
    std::vector<std::string> forwarded;
    links.SetOpener(std::make_unique<KeepingOpener>(forwarded));

    links.Open("market://details?id=com.commuterline.game");
    links.Open("https://example.com/more");
    const std::vector<std::string> expected{"market://details?id=com.commuterline.game",
                                            "https://example.com/more"};
    EXPECT_EQ(forwarded, expected);
    EXPECT_EQ(links.opened(), expected);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Opening link https://example.com/more"));

    // Back to the recording opener: still recorded, no longer forwarded to the old one.
    links.SetOpener(nullptr);
    links.Open("https://example.com/again");
    // Still two, while the system's own list goes on to three.
    EXPECT_EQ(forwarded.size(), 2u);
    EXPECT_EQ(links.opened().size(), 3u);
}

TEST_F(LinksTest, LinkSystemRefusesLinksThatAreNotOpenable) {
    auto& links = engine.System<LinkSystem>();
    std::vector<std::string> forwarded;
    links.SetOpener(std::make_unique<KeepingOpener>(forwarded));

    for (const char* url :
         {"file:///etc/passwd", "", "javascript:alert(1)", "https://example.com\n--new-window"}) {
        SCOPED_TRACE(url);
        // Emptied for each address, so the count of one warning belongs to this one alone.
        log.Clear();
        links.Open(url);
        EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1);
        for (const auto& line : log.Lines()) {
            EXPECT_EQ(line.text.find('\n'), std::string::npos) << "the log line stays one line";
        }
    }
    // Finds only what the last pass logged, so the address with the line break must stay last in
    // the list. The break appears escaped as \x0a.
    EXPECT_TRUE(log.Contains(LogLevel::Warning,
                             "Refusing to open link 'https://example.com\\x0a--new-window'"));
    EXPECT_TRUE(forwarded.empty());
    EXPECT_TRUE(links.opened().empty());
}

}  // namespace
}  // namespace cl
