/*
 * Chooses the working file's path and notes whether it is the private one.
 */
#include "files/WorkingFileLocation.h"

#include "files/FileInUse.h"
#include "files/FolderAccess.h"
#include "files/PathText.h"
#include "files/ProgramDirectory.h"

namespace pravik {

WorkingFileLocation ChooseWorkingFile(const std::string& programDirectory,
                                      const std::filesystem::path& stateFolder)
{
    const std::filesystem::path beside = PathFromText(programDirectory + kWorkingFileName);
    // An empty stateFolder leaves no second choice, so the program's folder is used even if
    // unwritable.
    if ((FolderWritable(PathFromText(programDirectory)) && !FileHeldOpen(beside)) || stateFolder.empty())
        return {beside, false};
    return {stateFolder / kWorkingFileName, true};
}

} // namespace pravik
