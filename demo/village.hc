// Willowby, the village (maps/village.tmx): the elder in the square, a villager wandering
// about it, the sign by the path and the door of the elder's house.

void VillageStart()
{
  EnterMap();
}

void TalkElder()
{
  elderchats++;
  Log("talked to the elder (" + str(elderchats) + ")");
  if (haslantern)
  {
    Say("Elder", "Ah, you found my old lantern!|Keep it close: the forest paths are dark.|Safe travels, young one.");
  }
  else
  {
    if (elderchats == 1)
    {
      Say("Elder", "Welcome to Willowby, traveller.|My old lantern waits in the chest in my house,|just up the path. It is yours, if you want it.");
    }
    else
    {
      Say("Elder", "The chest is in my house, up the path north.|And mind the dog does not chew the rug.");
    }
  }
}

void ReadSign()
{
  Log("read the sign");
  Say("", "North: the elder's house.|West: the road to Ashford, closed by the flood.");
}

void EnterHouse()
{
  Log("entering the elder's house");
  Travel("house.map", 10, 12, 1);
}
