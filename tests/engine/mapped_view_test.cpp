// A file shrunk by another program while the engine reads it through a mapping: the read goes
// on over zeros and the view says so, where the process would otherwise be killed.
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/mapped_view.h"
#include "fixture.h"

namespace engine {
namespace {

using testing::ScratchFolder;

class FileDescriptor {
  public:
    FileDescriptor(const std::filesystem::path& path, int flags)
        : fd_(::open(path.c_str(), flags)) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }

  private:
    int fd_;
};

const size_t kPage = static_cast<size_t>(::sysconf(_SC_PAGESIZE));

TEST(MappedView, AFileCutShortUnderTheViewReadsAsZerosAndTheViewSaysSo) {
    ScratchFolder dir;
    const auto path = dir / "three-pages";
    testing::write_file(path, std::string(3 * kPage, 'x'));
    const FileDescriptor reader(path, O_RDONLY);
    auto view = MappedView::map(reader.get(), 3 * kPage);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->data()[2 * kPage], 'x');
    EXPECT_FALSE(view->cut());

    // Another program keeps only the first page.
    const FileDescriptor other(path, O_RDWR);
    ASSERT_EQ(::ftruncate(other.get(), static_cast<off_t>(kPage)), 0);
    EXPECT_EQ(view->data()[2 * kPage + 5], '\0');
    EXPECT_TRUE(view->cut());
    EXPECT_EQ(view->data()[0], 'x');

    // A view made afterwards starts uncut.
    auto fresh = MappedView::map(reader.get(), kPage);
    ASSERT_TRUE(fresh);
    EXPECT_FALSE(fresh->cut());
}

TEST(MappedView, ASigbusOutsideEveryViewStillEndsTheProcess) {
    // The signal goes on to the handler that was there before the engine's: the system's, or
    // in a sanitized build the sanitizer's, which reports the fault and aborts.
#ifdef ETERSPIS_SANITIZE
    const ::testing::KilledBySignal ends_the_process(SIGABRT);
    const char* const says = "BUS";
#else
    const ::testing::KilledBySignal ends_the_process(SIGBUS);
    const char* const says = "";
#endif
    ScratchFolder dir;
    const auto path = dir / "two-pages";
    testing::write_file(path, std::string(2 * kPage, 'x'));
    EXPECT_EXIT(
        {
            const FileDescriptor file(path, O_RDWR);
            MappedView::map(file.get(), kPage);  // the engine's handler is in place
            auto* data = static_cast<volatile char*>(
                ::mmap(nullptr, 2 * kPage, PROT_READ, MAP_SHARED, file.get(), 0));
            if (::ftruncate(file.get(), 0) != 0) ::_exit(3);
            const char c = data[kPage];
            ::_exit(c == 0 ? 4 : 5);
        },
        ends_the_process, says);
}

}  // namespace
}  // namespace engine
