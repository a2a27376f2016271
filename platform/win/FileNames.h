// File names as UTF-8 text: converted to the file system's own form (UTF-16 on Windows) only where
// a file is opened, renamed or looked up, so that names outside ASCII reach the file the user named.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

// The path named by UTF-8 text, and the UTF-8 text of a path.
std::filesystem::path FilePathFromUtf8(std::string_view utf8);
std::string Utf8FromFilePath(const std::filesystem::path& path);

#if defined(_WIN32)
// UTF-8 and UTF-16, ill-formed sequences replaced by U+FFFD.
std::wstring WideFromUtf8(std::string_view utf8);
std::string Utf8FromWide(std::wstring_view wide);
#endif

// Creates a new empty file, open for reading and writing, beside `target` (in its folder) under a
// name of the target's name, cut short where the folder's name limit needs it, and six random
// characters. The file is an ordinary one (0644 on POSIX) and binary. Returns the descriptor and
// sets `temporaryPath`, or returns -1 with errno set.
int CreateStagingFile(const std::string& target, std::string& temporaryPath);

// Removes a file; errno set on failure.
int RemoveFile(const std::string& path);

// Renames `from` to `to`, replacing a file there (which the Windows run time's rename refuses);
// errno set on failure (and on Windows GetLastError's code kept).
int RenameOver(const std::string& from, const std::string& to);

// Writes UTF-8 text to a standard stream: to a Windows console as UTF-16, so that it shows as typed;
// elsewhere (a pipe, a file, any stream on POSIX) as the UTF-8 bytes.
void PrintUtf8(std::FILE* stream, std::string_view utf8);
