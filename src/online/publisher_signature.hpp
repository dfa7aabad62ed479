#pragma once

#include <filesystem>
#include <string>

// The subject of the certificate that signed the file; empty for an unsigned file. Program
// files carry no publisher signature on this system, so every file counts as unsigned and the
// rules for unsigned files decide.
std::string SignerSubject(const std::filesystem::path& file);

// Empty when the file may be used; else the phrase that completes a sentence about the file:
// "is not signed by Corvanta's publisher" or "is not signed, as the files of a version are".
std::string VerifyPublisherSignature(const std::filesystem::path& file, bool allowUnsigned);
