# The demo game's maps, tilesets and sprites, made from its Tiled maps (demo/maps) and
# pictures (demo/art) by the authoring tools. They are written into demo/, where the game
# runs, and are build outputs: .gitignore keeps them out of the repository.
set(demo ${CMAKE_SOURCE_DIR}/demo)
set(demo_outputs)
foreach(sprite hero elder villager dog)
  add_custom_command(OUTPUT ${demo}/${sprite}.chr
    COMMAND h3chr build ${demo}/${sprite}.chr ${demo}/art/${sprite}.png --desc ${demo}/art/character.txt
    DEPENDS h3chr ${demo}/art/${sprite}.png ${demo}/art/character.txt
    COMMENT "Demo sprite ${sprite}.chr" VERBATIM)
  list(APPEND demo_outputs ${demo}/${sprite}.chr)
endforeach()
foreach(map village house)
  add_custom_command(OUTPUT ${demo}/${map}.map ${demo}/${map}.vsp
    COMMAND h3map import ${demo}/maps/${map}.tmx ${demo}/${map}.map
    DEPENDS h3map ${demo}/maps/${map}.tmx ${demo}/maps/world.tsx ${demo}/art/world.png ${demo}/halda.cfg
    COMMENT "Demo map ${map}.map" VERBATIM)
  list(APPEND demo_outputs ${demo}/${map}.map ${demo}/${map}.vsp)
endforeach()
add_custom_target(demo_game ALL DEPENDS ${demo_outputs})
# The playthrough test runs the game these files make.
add_dependencies(test_engine demo_game)
