#include "html/output_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/dos/dos_error.h"

namespace qx::html {

namespace {

namespace fs = std::filesystem;

[[noreturn]] void throwErrno(int err) { throw platform::DosError(platform::dosErrorFromErrno(err)); }

// The folder's path without a trailing slash ("pages/" names "pages").
fs::path folderPath(const std::string& dir) {
  fs::path p = fs::path(dir).lexically_normal();
  if (p.filename().empty() && p.has_parent_path() && p != p.root_path()) p = p.parent_path();
  return p;
}

std::string parentOf(const std::string& dir) {
  const fs::path parent = folderPath(dir).parent_path();
  return parent.empty() ? "." : parent.string();
}

std::string baseOf(const std::string& dir) { return folderPath(dir).filename().string(); }

bool isEarlierOutput(const std::string& dir) {
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  const std::string marker = dir + "/" + kMarkerName;
  return ::lstat(marker.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void writeFile(const std::string& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) throwErrno(errno);
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      ::close(fd);
      throwErrno(err);
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  if (::close(fd) != 0) throwErrno(errno);
}

// A new empty folder beside the target, named after it.
std::string makeTemporary(const std::string& dir, std::string_view purpose) {
  std::string pattern = parentOf(dir) + "/." + baseOf(dir) + "." + std::string(purpose) + "-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (::mkdtemp(buffer.data()) == nullptr) throwErrno(errno);
  return buffer.data();
}

void removeQuietly(const std::string& path) {
  std::error_code ignored;
  fs::remove_all(path, ignored);
}

// The new folder takes the old one's place; the old one is then removed.
void putInPlace(const std::string& fresh, const std::string& dir) {
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0) {
    if (errno != ENOENT) throwErrno(errno);
    if (::rename(fresh.c_str(), dir.c_str()) != 0) throwErrno(errno);
    return;
  }
  if (!isEarlierOutput(dir)) throw platform::DosError(platform::kFileAlreadyExists);
  // The old output moves onto an empty folder of its own (rename replaces an empty folder),
  // the new one into its place; should that fail, the old one comes back.
  const std::string old = makeTemporary(dir, "old");
  if (::rename(dir.c_str(), old.c_str()) != 0) {
    const int err = errno;
    ::rmdir(old.c_str());
    throwErrno(err);
  }
  if (::rename(fresh.c_str(), dir.c_str()) != 0) {
    const int err = errno;
    ::rename(old.c_str(), dir.c_str());
    throwErrno(err);
  }
  removeQuietly(old);
}

}  // namespace

void checkOutputFolder(const std::string& dir) {
  struct stat st {};
  if (::lstat(dir.c_str(), &st) == 0) {
    if (!isEarlierOutput(dir)) throw platform::DosError(platform::kFileAlreadyExists);
    return;
  }
  if (errno != ENOENT) throwErrno(errno);
  const std::string parent = parentOf(dir);
  if (::stat(parent.c_str(), &st) != 0) throwErrno(errno);
  if (!S_ISDIR(st.st_mode)) throwErrno(ENOTDIR);
}

void writeOutputFolder(const std::string& dir, const std::function<void(const PageSink&)>& fill) {
  const std::string fresh = makeTemporary(dir, "new");
  try {
    // mkdtemp keeps a folder to its owner; the pages are for anyone who may read the sources.
    if (::chmod(fresh.c_str(), 0755) != 0) throwErrno(errno);
    fill([&](const std::string& name, const std::string& html) {
      writeFile(fresh + "/" + name, html);
    });
    writeFile(fresh + "/" + kMarkerName, "This folder was written by qxref --html; the next such "
                                         "run may replace it whole.\n");
    putInPlace(fresh, dir);
  } catch (...) {
    removeQuietly(fresh);
    throw;
  }
}

}  // namespace qx::html
