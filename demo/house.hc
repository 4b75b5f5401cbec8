// The elder's house (maps/house.tmx): torches and a fire that flicker, and the chest with
// the lantern. The chest stands at cell 15,10 of the furniture layer (layer 1, counted from
// 0); the tile after it in the tileset is the open chest.

void HouseStart()
{
  EnterMap();
  if (haslantern)
  {
    SetTile(15, 10, 1, GetTile(15, 10, 1) + 1);
  }
}

void OpenChest()
{
  if (haslantern)
  {
    Say("", "The chest is empty.");
  }
  else
  {
    SetTile(event.tx, event.ty, 1, GetTile(event.tx, event.ty, 1) + 1);
    PlaySound(chestsound, 90);
    haslantern = 1;
    Log("opened the chest: the lantern");
    Say("", "You lift the heavy lid...|Inside lies the elder's old lantern.|You take it with you.");
  }
}

void LeaveHouse()
{
  Log("leaving the elder's house");
  Travel("village.map", 19, 7, 2);
}
