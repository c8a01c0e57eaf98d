// Writing the manifest's files, and the contact sheet of its pictures.
#pragma once

#include <string>
#include <vector>

namespace assetgen {

struct Asset;

// Writes every asset (or those whose name contains `filter`) into `dir`,
// spread over `threads` workers. Returns the number of files that failed.
int writeAssets(const std::string& dir, unsigned threads, const std::string& filter = "");

// Removes the regular files in `dir` that the manifest does not list (older
// generations, half-written temporaries). Returns how many went.
int pruneUnlisted(const std::string& dir);

// Draws every picture (or those matching `filter`), scaled into labelled cells.
bool writeContactSheet(const std::string& file, const std::string& filter = "");

// Prints the sound figures of the files in `dir` (loudness, peak, onset,
// decay per group, the mix, the folder's size). Returns how many did not decode.
int soundReport(const std::string& dir);

// Writes `data` to `path` through a temporary file, so a reader never sees half a file.
bool writeFileAtomically(const std::string& path, const std::string& data);

}  // namespace assetgen
