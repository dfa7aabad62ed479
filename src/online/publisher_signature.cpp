/*
 * Both checks rest on SignerSubject, which gives an empty subject for every path here, so
 * VerifyPublisherSignature accepts a file exactly when allowUnsigned is set and otherwise returns
 * the "is not signed" phrase.
 */
#include "online/publisher_signature.hpp"

#include "platform/files/executable_folder.hpp"

std::string SignerSubject(const std::filesystem::path&)
{
    return {};
}

std::string VerifyPublisherSignature(const std::filesystem::path& file, bool allowUnsigned)
{
    const std::string own = SignerSubject(platform::ExecutablePath());
    const std::string theirs = SignerSubject(file);
    if (!own.empty()) return theirs == own ? std::string() : "is not signed by Corvanta's publisher";
    if (allowUnsigned || !theirs.empty()) return {};
    return "is not signed, as the files of a version are";
}
