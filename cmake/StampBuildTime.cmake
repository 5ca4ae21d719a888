# cmake -DOUTPUT=<file> -P StampBuildTime.cmake
# Writes the definition of Vantor::kBuildTime, the time of this build in seconds since 1970, to <file>.
string(TIMESTAMP now "%s" UTC)
file(WRITE "${OUTPUT}" "// Stamped by cmake/StampBuildTime.cmake when a file of the program changes.\n"
                       "#include \"framework/core/Constants.h\"\n\n"
                       "namespace Vantor {\nconst std::int64_t kBuildTime = ${now};\n}\n")
