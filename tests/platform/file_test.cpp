// The file layer: what moves, where the position goes, how failures are
// reported, and that a second handle on the same file sees every write.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "platform/file.h"
#include "platform/io_error.h"
#include "platform/page_buffer.h"
#include "testkit/temp_dir.h"

namespace {

using platform::File;
using platform::IoError;

class FileTest : public ::testing::Test {
protected:
    // Each test gets a fresh ten-byte file in which the byte at offset n is the digit n, so the
    // bytes read tell where they came from.
    void SetUp() override { testkit::WriteFileBytes(path_, "0123456789"); }
    testkit::TempDir dir_;
    // Declared after dir_, since members are initialised in that order and the path needs the
    // directory.
    std::string path_ = dir_.File("data.bin");
};

TEST_F(FileTest, ExistsOnlyForFiles) {
    EXPECT_TRUE(File::Exists(path_));
    EXPECT_FALSE(File::Exists(dir_.File("absent")));
    EXPECT_FALSE(File::Exists(dir_.Path()));
    EXPECT_FALSE(File::Exists(""));
}

TEST_F(FileTest, OpenAndCloseReportByCode) {
    File f;
    EXPECT_NE(f.Open(dir_.File("absent")), 0);
    EXPECT_FALSE(f.IsOpen());
    EXPECT_NE(f.Open(dir_.Path()), 0);
    EXPECT_FALSE(f.IsOpen());
    EXPECT_NE(f.Close(), 0);
    ASSERT_EQ(f.Open(path_), 0);
    // The refused second open leaves the first one in force: the Close below still returns 0.
    EXPECT_NE(f.Open(path_), 0);  // already open
    EXPECT_EQ(f.Close(), 0);
}

TEST_F(FileTest, ReadsAndWritesMoveThePositionAndReportCounts) {
    File f;
    ASSERT_EQ(f.Open(path_), 0);
    char buf[16] = {};
    f.Seek(7);
    // Sixteen bytes are asked for at offset 7 of 10, so three come back and the position stops at
    // 10. Another read there returns 0 and raises nothing.
    EXPECT_EQ(f.Read(buf, 16), 3u);  // short only at the end
    EXPECT_EQ(std::string(buf, 3), "789");
    EXPECT_EQ(f.Position(), 10);
    EXPECT_EQ(f.Read(buf, 4), 0u);
    f.Seek(2);
    EXPECT_EQ(f.Write("ab", 2), 2u);
    EXPECT_EQ(f.Position(), 4);
    // The file is 10 bytes long, so a byte written at offset 12 makes it 13.
    f.Seek(12);  // writing past the end grows the file
    EXPECT_EQ(f.Write("Z", 1), 1u);
    EXPECT_EQ(f.Size(), 13);
    f.Seek(5);
    // The cut falls at the current position, 5. What stays is "01", the "ab" written at offset 2,
    // and the old "4".
    f.Truncate();
    EXPECT_EQ(f.Size(), 5);
    f.Close();
    EXPECT_EQ(testkit::ReadFileBytes(path_), "01ab4");
}

TEST_F(FileTest, SecondHandleSeesWritesAtOnce) {
    File a, b;
    ASSERT_EQ(a.Open(path_), 0);
    ASSERT_EQ(b.Open(path_), 0);  // shared: no lock keeps the second one out
    // Nothing is closed between a's write and b's read, so bytes held back inside a would fail
    // this test.
    a.Seek(0);
    a.Write("XY", 2);
    char buf[2];
    b.Seek(0);
    ASSERT_EQ(b.Read(buf, 2), 2u);
    EXPECT_EQ(std::string(buf, 2), "XY");
}

// Every operation but Open and Close raises an error carrying the system's code.
TEST_F(FileTest, FailuresRaiseIoErrorWithTheSystemCodeAndTheFileName) {
    File closed;
    char buf[4];
    const struct {
        const char* what;
        // Lambdas without captures convert to plain function pointers, which lets the table hold
        // them.
        void (*op)(File&, char*);
    } cases[] = {
        {"seek", [](File& f, char*) { f.Seek(0); }},
        {"read", [](File& f, char* b) { f.Read(b, 4); }},
        {"write", [](File& f, char* b) { f.Write(b, 4); }},
        {"size", [](File& f, char*) { f.Size(); }},
        {"truncate", [](File& f, char*) { f.Truncate(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.op(closed, buf);
            // Reached only when the operation returns without throwing; it records the failure and
            // lets the remaining cases run.
            ADD_FAILURE() << "no error";
        } catch (const IoError& e) {
            EXPECT_NE(e.Code(), 0);
            EXPECT_NE(std::string(e.what()).find("Ошибка ввода-вывода"), std::string::npos) << e.what();
        }
    }
    File f;
    ASSERT_EQ(f.Open(path_), 0);
    try {
        // Here the handle is open, so the refusal comes from the negative offset and the message
        // can name the file.
        f.Seek(-1);
        ADD_FAILURE() << "no error";
    } catch (const IoError& e) {
#ifdef _WIN32
        EXPECT_EQ(e.Code(), 131);  // ERROR_NEGATIVE_SEEK
#else
        EXPECT_EQ(e.Code(), EINVAL);
#endif
        EXPECT_NE(std::string(e.what()).find(path_), std::string::npos) << e.what();
    }
}

TEST(PageBuffer, GrowsKeepingItsContentsAndReleases) {
    platform::PageBuffer buffer;
    buffer.Reserve(10);
    std::string expected;
    // One-byte steps run far past the 10 bytes reserved, so the buffer has to grow with data in
    // it. The repeating alphabet shows lost or misplaced bytes.
    for (int i = 0; i < 300000; ++i) {
        const char c = static_cast<char>('a' + i % 26);
        *buffer.Extend(1) = c;
        expected += c;
    }
    ASSERT_EQ(buffer.Size(), expected.size());
    EXPECT_EQ(std::string(buffer.Data(), buffer.Size()), expected);
    buffer.Release();
    EXPECT_EQ(buffer.Size(), 0u);
    // A released buffer can be used again, even when nothing is reserved in advance.
    buffer.Reserve(0);
    EXPECT_NE(buffer.Extend(3), nullptr);
}

}  // namespace
