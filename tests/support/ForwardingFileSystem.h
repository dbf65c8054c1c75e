// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "storage/FileSystem.h"

namespace ledora::test {

// The real file system, every operation handed on; a test double overrides the steps it changes.
class ForwardingFileSystem : public storage::FileSystem
{
public:
    // Each operation goes straight to the real one, not through its siblings, so an override of
    // readAll leaves readInto unchanged; a double that alters reading has to override both.
    std::optional<std::string> readAll(const std::filesystem::path &path) override { return real().readAll(path); }
    bool readInto(const std::filesystem::path &path, Receiver &receiver) override
    {
        return real().readInto(path, receiver);
    }
    bool exists(const std::filesystem::path &path) override { return real().exists(path); }
    Kind kind(const std::filesystem::path &path) override { return real().kind(path); }
    std::optional<std::filesystem::path> linkTarget(const std::filesystem::path &link) override
    {
        return real().linkTarget(link);
    }
    bool mayWrite(const std::filesystem::path &path) override { return real().mayWrite(path); }
    // The returned file comes from the real file system, so what is done to it bypasses this
    // class; a double that changes writing must wrap the result. The refusal is passed by
    // reference for the real call to fill in.
    std::unique_ptr<NewFile> createNew(
        const std::filesystem::path &path, const std::filesystem::path &permissionsOf, Refusal &refusal) override
    {
        return real().createNew(path, permissionsOf, refusal);
    }
    std::unique_ptr<NewFile> openInPlace(const std::filesystem::path &path) override
    {
        return real().openInPlace(path);
    }
    bool replace(const std::filesystem::path &from, const std::filesystem::path &to) override
    {
        return real().replace(from, to);
    }
    void remove(const std::filesystem::path &path) override { real().remove(path); }
    std::vector<std::filesystem::path> list(const std::filesystem::path &folder) override
    {
        return real().list(folder);
    }
    void forgetContent(const std::filesystem::path &path) override { real().forgetContent(path); }

protected:
    // Lets a derived double carry out the real step from inside its own override, without coming
    // back through the overridden methods.
    static storage::FileSystem &real() { return storage::realFileSystem(); }
};

} // namespace ledora::test
