#pragma once

#include "storage/ScrambleVfs.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <stdexcept>

class Vault;

// The data file lies scrambled on disk, at all times: the database reads and writes it through
// the scrambling VFS (storage/ScrambleVfs.h).
namespace datafile {

constexpr char kFileName[] = "SystemData.dat";
inline constexpr const char *kScrambleKey = scramblevfs::kKey;

// The data file could not be brought into use; the file is left exactly as it was found.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Opens the data file at `path`, writing `scrambledTemplate` first when there is none. A data
// file that an earlier version left unscrambled (it unscrambled the whole file at its start and
// scrambled it at its end, and a crash left it so) is first brought back into use as that
// version would have (its journal played back), then scrambled through a temporary file that
// replaces it: a kill at any moment leaves one of the two whole.
std::unique_ptr<Vault> open(const QString &path, const QByteArray &scrambledTemplate);

// Whether the data file at `path` is unscrambled, as an earlier version left it.
bool isUnscrambled(const QString &path);

} // namespace datafile
