#include "files/WorkingFileLocation.h"

#include "files/FolderAccess.h"
#include "files/PathText.h"
#include "files/ProgramDirectory.h"

namespace pravik {

WorkingFileLocation ChooseWorkingFile(const std::string& programDirectory,
                                      const std::filesystem::path& stateFolder)
{
    if (FolderWritable(PathFromText(programDirectory)) || stateFolder.empty())
        return {PathFromText(programDirectory + kWorkingFileName), false};
    return {stateFolder / kWorkingFileName, true};
}

} // namespace pravik
