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
# A "*" in a folder and its library stands for one group folder each, named by letters and digits
# (framework/gui/render is glx_render; glx_render_tests is no group). The groups of such a row may use
# one another until they get rows of their own; a group with a row of its own (framework/gui/tree,
# glx_tree) is that row's unit, never the "*" row's.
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
kerf_layer(framework/ide/client          ide_client                5      vantor_file)
kerf_layer(services/quarry/server        quarry_server             5      vantor_file)
kerf_layer(framework/gui/opengl          glx_opengl                6      vantor_system vantor_resources)
kerf_layer(framework/script/binder       vm_binder                 6      vm)
kerf_layer(framework/gui/tree            glx_tree                  6      vm)
kerf_layer(framework/script/compiler     vm_compiler               6      vm ide_client)
kerf_layer(framework/gui/render          glx_render                7      glx_tree)
kerf_layer(framework/gui/library         glx_library               8      glx_render ide_client)
kerf_layer(framework/gui/style           glx_style                 9      glx_library)
kerf_layer(framework/gui/layers          glx_layers                9      glx_library)
kerf_layer(framework/gui/layout          glx_layout                9      glx_library)
kerf_layer(framework/gui/*               glx_*                     9      glx_library glx_*)
kerf_layer(framework/gui/widgets         glx_widgets               10     glx_* glx_style glx_layers glx_layout)
kerf_layer(framework/ide                 ide                       11     glx_widgets)
kerf_layer(shell/tether                  tether                    11     glx_widgets)
kerf_layer(framework/script/bindings     vm_bindings               11     glx_widgets vm_binder vm_compiler)
kerf_layer(shell                         orv                       12     tether ide)
kerf_layer(shell/recorder                orv_recorder              13     orv)
kerf_layer(audio/network                 nodal                     13     orv)
kerf_layer(audio/dsp                     dsp                       14     nodal)
kerf_layer(instrument/engine             plexa_engine              15     dsp)
kerf_layer(audio/timestretch             chrona                    15     dsp)
kerf_layer(services/quarry               quarry                    16     plexa_engine)
kerf_layer(services/nimbus               nimbus                    17     quarry)
kerf_layer(audio/sampler                 sampler                   18     nimbus)
kerf_layer(services/documentation         documentation             18     nimbus vm vm_binder vm_bindings)
kerf_layer(instrument/app                plexa_app                 19     sampler)
kerf_layer(instrument/ui                 plexa_ui                  20     plexa_app chrona orv_recorder)
kerf_layer(product/engine                kerf_engine               21     plexa_ui)
kerf_layer(instrument/script            plexa_script              21     plexa_ui vm_bindings)
kerf_layer(product/editor                kerf_editor               22     kerf_engine plexa_script)
kerf_layer(hosts/common                  plugin_host               13     orv)
kerf_layer(hosts/vst                     kerf_vst                  14     plugin_host)
kerf_layer(hosts/audiounit               kerf_au                   14     plugin_host)
kerf_layer(product/app                   kerf_product              23     kerf_editor vantor_standalone kerf_vst kerf_au kerf_resources glx_opengl documentation)
kerf_layer(framework/testing/display     vantor_display_testing    tests)
kerf_layer(framework/testing/home        vantor_home_testing       tests)
kerf_layer(framework/testing             vantor_testing            tests  vantor_file)
kerf_layer(framework/testing/host        vantor_host_testing       tests  vantor_standalone)
kerf_layer(framework/testing/picture     vantor_picture_testing    tests  glx_opengl)
kerf_layer(framework/script/testing      vm_testing                tests  vm_compiler vm_binder vm_bindings)
kerf_layer(hosts/common/testing      plugin_host_testing       tests  orv)

