# The layer table: every unit of the build, one folder = one library, on one floor.
#
# A unit may include the headers of, and link, the units it names under "may use" and everything those
# may use in turn; every unit it names sits on a lower floor, so no arrow points up. Where a lower unit
# needs a service of a higher one, the lower unit owns an interface with a null object and the higher
# unit registers its implementation at start-up.
#
# Read by the build (kerf_unit and the configure-time link check in KerfUnit.cmake) and by
# scripts/check-layers (the include check). Keep one row per line, the fields in this order:
#   kerf_layer(<folder> <library> <floor> [<library it may use>...])
# A "*" in a folder and its library stands for one group folder each (framework/gui/tree is glx_tree; group
# names have no underscore, so glx_tree_tests is a target of glx_tree);
# the groups of such a row may use one another until they get rows of their own.
# Floor "tests" marks test support: the tests and benchmarks of any unit may use it, no library may.
# ARCHITECTURE.md shows the floors as a diagram; change both together.

#          folder                        library                   floor  may use
kerf_layer(framework/system/primitives   vantor_system_primitives  1)
kerf_layer(framework/core                vantor_core               2      vantor_system_primitives)
kerf_layer(framework/core/resources      vantor_resources          3      vantor_core)
kerf_layer(framework/system              vantor_system             3      vantor_core)
kerf_layer(framework/core/file           vantor_file               4      vantor_resources vantor_system)
kerf_layer(resources                     kerf_resources            4      vantor_resources)
kerf_layer(framework/system/standalone   vantor_standalone         5      vantor_file)
kerf_layer(framework/script              vm                        5      vantor_file)
kerf_layer(framework/gui/*               glx_*                     6      vm glx_*)
kerf_layer(framework/ide                 ide                       7      glx_*)
kerf_layer(shell/tether                  tether                    7      glx_*)
kerf_layer(shell                         orv                       8      tether ide)
kerf_layer(audio/network                 nodal                     9      orv)
kerf_layer(audio/dsp                     dsp                       10     nodal)
kerf_layer(instrument/engine             plexa_engine              11     dsp)
kerf_layer(services/quarry               quarry                    12     plexa_engine)
kerf_layer(services/nimbus               nimbus                    13     quarry)
kerf_layer(audio/sampler                 sampler                   14     nimbus)
kerf_layer(instrument/app                plexa_app                 15     sampler)
kerf_layer(instrument/ui                 plexa_ui                  16     plexa_app)
kerf_layer(product/engine                kerf_engine               17     plexa_ui)
kerf_layer(product/editor                kerf_editor               18     kerf_engine)
kerf_layer(hosts/common                  plugin_host               9      orv)
kerf_layer(hosts/vst                     kerf_vst                  10     plugin_host)
kerf_layer(hosts/audiounit               kerf_au                   10     plugin_host)
kerf_layer(product/app                   kerf_product              19     kerf_engine vantor_standalone kerf_vst kerf_au)
kerf_layer(framework/testing             vantor_testing            tests  vantor_file)
kerf_layer(framework/testing/host        vantor_host_testing       tests  vantor_standalone)
kerf_layer(hosts/common/testing      plugin_host_testing       tests  orv)
