#include "host/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <optional>

#include "host/HostError.h"

namespace
{
// Links followed before a path counts as a loop, as the kernel's limit.
constexpr int kMaxLinkHops = 40;

std::string Reason(int error)
{
  return std::string(" (") + std::strerror(error) + ")";
}

std::string ParentOf(const std::string& path)
{
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The path with symbolic links followed; `status` is the end's, or nothing when it does not exist.
// Returns nothing with errno set when the path cannot be looked up.
std::optional<std::string> FollowLinks(const std::string& path, std::optional<struct stat>& status)
{
  std::string current = path;
  for (int hop = 0; hop <= kMaxLinkHops; ++hop)
  {
    struct stat st
    {
    };
    if (lstat(current.c_str(), &st) != 0)
    {
      if (errno != ENOENT) return std::nullopt;
      status.reset();
      return current;
    }
    if (!S_ISLNK(st.st_mode))
    {
      status = st;
      return current;
    }
    std::string link(size_t(st.st_size > 0 ? st.st_size : PATH_MAX) + 1, '\0');
    const ssize_t length = readlink(current.c_str(), link.data(), link.size());
    if (length < 0) return std::nullopt;
    link.resize(size_t(length));
    current = link.starts_with('/') ? link : ParentOf(current) + "/" + link;
  }
  errno = ELOOP;
  return std::nullopt;
}

struct FileIdentity
{
  dev_t mDevice = 0;
  ino_t mInode = 0;
  std::string mName; // of a path that does not exist yet, in the folder (mDevice, mInode)
  bool operator==(const FileIdentity&) const = default;
};

// Nothing when the path cannot be looked up (its reader or writer reports that).
std::optional<FileIdentity> IdentityOf(const std::string& path)
{
  std::optional<struct stat> status;
  const std::optional<std::string> target = FollowLinks(path, status);
  if (!target) return std::nullopt;
  if (status) return FileIdentity{status->st_dev, status->st_ino, {}};
  struct stat folder
  {
  };
  if (stat(ParentOf(*target).c_str(), &folder) != 0) return std::nullopt;
  return FileIdentity{folder.st_dev, folder.st_ino, NameOf(*target)};
}
} // namespace

std::string OutputTarget(const std::string& path)
{
  std::optional<struct stat> status;
  const std::optional<std::string> target = FollowLinks(path, status);
  if (!target) throw HostError(path + ": cannot be written" + Reason(errno));
  if (status && !S_ISREG(status->st_mode))
    throw HostError(path + ": not a regular file (outputs replace only regular files)");
  return *target;
}

void RefuseSameFiles(const std::vector<std::pair<std::string, std::string>>& files)
{
  std::vector<std::optional<FileIdentity>> identities;
  for (const auto& [option, path] : files)
    identities.push_back(path.empty() ? std::nullopt : IdentityOf(path));
  for (size_t i = 0; i < files.size(); ++i)
    for (size_t j = i + 1; j < files.size(); ++j)
      if (identities[i] && identities[i] == identities[j])
        throw HostError(files[i].first + " " + files[i].second + " and " + files[j].first + " " +
                        files[j].second + " are the same file");
}

StagedFile::StagedFile(const std::string& path)
    : mPath(path), mTarget(OutputTarget(path)), mTemporaryPath(mTarget + ".XXXXXX")
{
  mDescriptor = mkstemp(mTemporaryPath.data());
  if (mDescriptor < 0)
  {
    const int error = errno;
    mTemporaryPath.clear();
    throw HostError(path + ": cannot be written" + Reason(error));
  }
  // mkstemp makes the file private; the output is an ordinary file.
  fchmod(mDescriptor, 0644);
}

StagedFile::~StagedFile()
{
  if (mDescriptor >= 0) close(mDescriptor);
  if (!mTemporaryPath.empty()) unlink(mTemporaryPath.c_str());
}

StagedFile::StagedFile(StagedFile&& other) noexcept
    : mPath(std::move(other.mPath)), mTarget(std::move(other.mTarget)),
      mTemporaryPath(std::exchange(other.mTemporaryPath, {})),
      mDescriptor(std::exchange(other.mDescriptor, -1))
{
}

void StagedFile::Write(const void* bytes, size_t size)
{
  const char* at = static_cast<const char*>(bytes);
  while (size > 0)
  {
    const ssize_t written = write(mDescriptor, at, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) throw HostError(mPath + ": writing failed" + Reason(written < 0 ? errno : ENOSPC));
    at += written;
    size -= size_t(written);
  }
}

void StagedFile::Finish()
{
  if (mDescriptor < 0) return;
  const int closed = close(mDescriptor);
  mDescriptor = -1;
  if (closed != 0) throw HostError(mPath + ": writing failed" + Reason(errno));
}

void CommitAll(const std::vector<StagedFile*>& files)
{
  for (StagedFile* file : files)
  {
    file->Finish();
    // What the output reaches now, should the path have changed while it was written.
    if (OutputTarget(file->mPath) != file->mTarget)
      throw HostError(file->mPath + ": changed while it was written");
  }
  for (StagedFile* file : files)
  {
    if (std::rename(file->mTemporaryPath.c_str(), file->mTarget.c_str()) != 0)
      throw HostError(file->mPath + ": cannot be written" + Reason(errno));
    file->mTemporaryPath.clear();
  }
}
