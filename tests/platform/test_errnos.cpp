// The errno that a platform error number stands for: the inverse of the one
// errno table, choosing the common cause where several errno values give
// one number.
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/core/internal.h"
#include "platform/errnos.h"

namespace {

using vorn::platform::errnoFromLastError;
using vorn::platform::lastErrorFromErrno;

TEST(Errnos, TheCommonCausesComeBackAsTheyWent)
{
    for (const int err : {ENOENT, EACCES, EMFILE, EBUSY, ENOMEM, EEXIST, EINVAL, ENOSPC,
                          ENAMETOOLONG, ENOTEMPTY, EIO, EPIPE, EBADF, EAGAIN, ECANCELED}) {
        EXPECT_EQ(err, errnoFromLastError(lastErrorFromErrno(err))) << err;
    }
}

struct Choice {
    DWORD code;
    int err;
};

class ErrnoChoice : public ::testing::TestWithParam<Choice> {};

TEST_P(ErrnoChoice, OneErrnoForANumberThatSeveralGive)
{
    EXPECT_EQ(GetParam().err, errnoFromLastError(GetParam().code));
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, ErrnoChoice,
    ::testing::Values(Choice{ERROR_FILE_NOT_FOUND, ENOENT},
                      // A missing folder: no such file or directory.
                      Choice{ERROR_PATH_NOT_FOUND, ENOENT},
                      // Refused: read-only, a folder, no permission.
                      Choice{ERROR_ACCESS_DENIED, EACCES}, Choice{ERROR_DISK_FULL, ENOSPC},
                      Choice{ERROR_SHARING_VIOLATION, EBUSY},
                      Choice{ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG},
                      Choice{ERROR_NOT_SUPPORTED, EOPNOTSUPP}, Choice{ERROR_FILE_TOO_LARGE, EFBIG},
                      Choice{ERROR_INVALID_NAME, EINVAL},
                      // Numbers no errno gives are input/output errors.
                      Choice{ERROR_WRITE_FAULT, EIO}, Choice{ERROR_CLASS_DOES_NOT_EXIST, EIO}));

}  // namespace
