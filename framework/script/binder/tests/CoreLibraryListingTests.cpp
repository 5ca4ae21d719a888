#include "framework/script/binder/tests/CoreFixture.h"

#include <set>
#include <string>

// What BindCore leaves in a fresh environment besides the natives: its
// template types, its template functions and the template instances it
// makes before any script names them.

namespace Vantor::VM::Detail {
namespace {

using Names = std::set<std::string>;

std::string Text(CStringView text) { return std::string(text.GetData(), text.GetSize()); }

class CoreLibraryListingTest : public CoreFixture {};

TEST_F(CoreLibraryListingTest, TheTemplateTypesWithTheirMostArguments) {
  Names templates;
  for (const auto& item : mEnvironment->GetTemplateTypes())
    templates.insert(Text(item.value.name) + "/" + std::to_string(item.value.maxArguments));
  EXPECT_EQ(templates, (Names{"Fn/7", "Allocation/1", "Array/1", "Map/2", "ObjectOf/1", "Tuple/8"}));
}

TEST_F(CoreLibraryListingTest, TheTemplateFunctionsWithTheirTemplateArguments) {
  // Each overload as name/template arguments/parameters.
  Names functions;
  for (const char* name : {"SetFiltered", "opCreateArray", "Join"})
    for (const auto& item : mEnvironment->GetTemplateFunctions({kGlobalNamespace, Key32(name)}))
      functions.insert(Text(item.value.name) + "/" + std::to_string(item.value.templateArguments) + "/" +
                       std::to_string(item.value.parameters.GetSize()));
  EXPECT_EQ(functions, (Names{"opCreateArray/1/1", "opCreateArray/0/1", "Join/1/1", "SetFiltered/0/2"}));
}

TEST_F(CoreLibraryListingTest, TheInstancesMadeAheadOfScripts) {
  Names instances;
  for (const auto& item : Registry().GetTypeTable())
    if (item.value->templateKey != MakeSymbolKey(kGlobalNamespace, kGlobalNamespace))
      instances.insert(Text(item.value->GetName()));
  EXPECT_EQ(instances, (Names{"ObjectOf@UInt8", "ObjectOf@Float32", "ObjectOf@Int32", "ObjectOf@Key32",
                              "Tuple@(String,String)"}));
  // Registered in BindCore's order: the boxes, then the pair of Strings.
  unsigned int previous = 0;
  for (const char* name : {"ObjectOf@UInt8", "ObjectOf@Float32", "ObjectOf@Int32", "ObjectOf@Key32",
                           "Tuple@(String,String)"}) {
    const Type* type = TypeNamed(name);
    ASSERT_NE(type, nullptr) << name;
    EXPECT_GT(type->index, previous) << name;
    previous = type->index;
  }
}

TEST_F(CoreLibraryListingTest, TemplateNamesArePrintable) {
  for (const char* name : {"Allocation", "Array", "Map", "value", "a", "b", "c", "d", "e", "f", "g", "h"})
    EXPECT_EQ(Text(Registry().GetStaticString(Key32(name))), name);
}

}  // namespace
}  // namespace Vantor::VM::Detail
